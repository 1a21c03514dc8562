// The key bar: the editor's keys as buttons of at least 44 CSS pixels, for
// a touch screen or a device without a keyboard, and the tools that say
// what a tap or the primary button does (paint, erase, pick). It shows by
// itself where the main pointer is coarse or a finger touches the screen,
// and by the Key bar button anywhere; that choice is kept for the next
// visit.
import {canvas} from './screen.js';
import {session} from './session.js';

const bar = document.getElementById('key-bar');
const toggle = document.getElementById('key-bar-button');
const field = document.getElementById('line');
const coarse = matchMedia('(pointer: coarse)');

// A finger on the screen says there may be no keyboard: the key bar shows,
// unless its button hid it.
export function touched() {
  if (localStorage.getItem('zebo.keyBar') === null && !keyBarShown()) show(true);
}

// What a tap or the primary button does: 'paint', 'erase' or 'pick'.
export const tools = {
  primary: 'paint'
};

export function keyBarShown() {
  return document.body.classList.contains('key-bar');
}

function show(shown) {
  document.body.classList.toggle('key-bar', shown);
  toggle.setAttribute('aria-pressed', String(shown));
}

function chosen() {
  const kept = localStorage.getItem('zebo.keyBar');
  return kept === null ? coarse.matches : kept === 'shown';
}

show(chosen());
coarse.addEventListener('change', () => show(chosen()));
toggle.addEventListener('click', () => {
  const shown = !keyBarShown();
  localStorage.setItem('zebo.keyBar', shown ? 'shown' : 'hidden');
  show(shown);
  canvas.focus();
});

for (const button of bar.querySelectorAll('button')) {
  // A press keeps the focus where it is: on the screen, or in the prompt's
  // text field with the device's keyboard up.
  button.addEventListener('mousedown', (event) => event.preventDefault());
  button.addEventListener('click', () => {
    if (button.dataset.tool) {
      tools.primary = button.dataset.tool;
      for (const tool of bar.querySelectorAll('.tool')) {
        tool.setAttribute('aria-pressed', String(tool === button));
      }
    } else if (session.bridge) {
      if (button.dataset.break !== undefined) {
        session.bridge.requestBreak();
      } else {
        session.bridge.pressKey(
            button.dataset.code, button.dataset.key, button.dataset.shift !== undefined ? 1 : 0);
      }
    }
    if (document.activeElement !== field) canvas.focus();
  });
}
