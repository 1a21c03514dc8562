// The help over the screen: F1 (which does nothing in the editor or at the
// prompt) and the Help buttons show and hide it. It is the page's own HTML
// laid over the canvas, never drawn into it, so the screen's pixels and a
// screenshot never have it. Its lines are the ones the window's F1 help
// draws (the program hands them over), and a few of the page's own.
import {canvas, display} from './screen.js';
import {session} from './session.js';

const help = document.getElementById('help');
const lines = document.getElementById('help-lines');

// What only the page has, in the window's lines' manner.
const pageLines = [
  '*On this page',
  ' Key bar: the keys, and Paint Erase Pick',
  '  for what a tap or the left button does',
  ' At the prompt: type in the text field',
  ' F1, Help or a press here closes',
];

// The window's help as the program has it; nothing before it has loaded.
function windowLines() {
  try {
    return session.bridge.helpText().replace(/\n$/, '').split('\n');
  } catch (error) {
    return [];
  }
}

function fill() {
  const shown = windowLines();
  // Its first line says that F1 closes it; the page says so below.
  lines.replaceChildren(...[...shown, ...pageLines].map((text) => {
    const line = document.createElement('div');
    const heading = text.startsWith('*');
    line.className = heading ? 'heading' : 'line';
    line.textContent = heading ? text.slice(1) : text;
    return line;
  }));
}

// 40 columns of the monospace text across the screen's area, as the
// window's help fills its screen, but never too small to read.
function fit() {
  const width = display.getBoundingClientRect().width;
  help.style.fontSize = `${Math.max(11, Math.min(22, width / 40 / 0.62))}px`;
}

export function helpShown() {
  return !help.hidden;
}

export function showHelp(shown) {
  if (shown) {
    fill();
    fit();
  }
  help.hidden = !shown;
}

export function toggleHelp() {
  showHelp(help.hidden);
}

// Does this keydown show or hide the help? F1 alone does, except at the end
// of a run with the help hidden, where it is a key that ends the wait.
export function helpKey(event) {
  if (event.code !== 'F1' || event.shiftKey || event.ctrlKey || event.altKey) return false;
  if (helpShown() === false && session.wait === 'endOfRun') return false;
  event.preventDefault();
  if (!event.repeat) toggleHelp();
  return true;
}

// F1 wherever the focus is (the screen and the text field see it first).
document.addEventListener('keydown', (event) => {
  if (!event.defaultPrevented) helpKey(event);
});

// While it shows, a press only hides it.
help.addEventListener('pointerdown', (event) => {
  event.preventDefault();
  showHelp(false);
  canvas.focus();
});
help.addEventListener('contextmenu', (event) => event.preventDefault());
for (const button of document.querySelectorAll('.help-button')) {
  button.addEventListener('click', () => {
    toggleHelp();
    canvas.focus();
  });
}
new ResizeObserver(() => {
  if (helpShown()) fit();
}).observe(display);
