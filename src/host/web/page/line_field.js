// The prompt's text field: while the line editor waits for the file name,
// a text field beside the key bar brings up the device's own keyboard.
// What is typed there goes to the line editor as the keys that type it:
// each character (as code page 437, as the keyboard types it; one it lacks
// rings the bell), Backspace for each one taken back, Enter to end.
// Keyboards that compose words or correct them change the field's text as
// they like, so the field sends what changed at its end: Backspace for
// every character after the part that stayed, then the new ones.
import {helpKey} from './help.js';
import {keyBarShown} from './key_bar.js';
import {canvas} from './screen.js';
import {session} from './session.js';

const prompt = document.getElementById('prompt');
const field = document.getElementById('line');
// The field's characters as the line editor got them: each with whether
// it went in (one that code page 437 lacks only rang the bell).
let sent = [];

function press(code, key) {
  return session.bridge ? session.bridge.pressKey(code, key) : false;
}

field.addEventListener('input', () => {
  const now = [...field.value];
  let same = 0;
  while (same < sent.length && same < now.length && sent[same].character === now[same]) same++;
  for (const gone of sent.splice(same)) {
    if (gone.typed) press('Backspace', 'Backspace');
  }
  for (const character of now.slice(same)) {
    sent.push({character, typed: press('', character)});
  }
});

function clear() {
  field.value = '';
  sent = [];
}

field.addEventListener('keydown', (event) => {
  if (helpKey(event)) return;
  if (event.key === 'Enter') {
    event.preventDefault();
    press('Enter', 'Enter');
    clear();
  } else if (event.key === 'Backspace' && field.value === '') {
    // Nothing of the field's left: the line's own characters go.
    event.preventDefault();
    press('Backspace', 'Backspace');
  }
});
// A keyboard's Go or Done where it sends no Enter key.
prompt.addEventListener('submit', (event) => {
  event.preventDefault();
  press('Enter', 'Enter');
  clear();
});

// The program waits in another key wait (session.js names them).
export function waitChanged(wait) {
  const atPrompt = wait === 'lineEditor';
  if (atPrompt === !prompt.hidden) return;
  clear();
  prompt.hidden = !atPrompt;
  if (atPrompt && keyBarShown()) {
    field.focus();
  } else if (!atPrompt && document.activeElement === field) {
    canvas.focus();
  }
}
