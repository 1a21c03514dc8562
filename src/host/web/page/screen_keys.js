// The keys and the buttons that stand for keys: the canvas takes the
// keyboard when it has the focus, and hands each key to the program's key
// table (but F1, the help's: help.js); Break, Screenshot and Full screen do
// what their keys do.
import {helpKey} from './help.js';
import {canvas, screenshot, toggleFullscreen} from './screen.js';
import {session} from './session.js';
import {trace, tracing} from './trace.js';

canvas.addEventListener('keydown', (event) => {
  if (helpKey(event)) return;
  if (tracing) trace.keyAt = event.timeStamp;
  if (session.bridge && session.bridge.keyDown(event)) event.preventDefault();
});
canvas.addEventListener('keyup', (event) => {
  if (session.bridge) session.bridge.keyUp(event);
});
canvas.addEventListener('blur', () => {
  if (session.bridge) session.bridge.focusLost();
});
canvas.addEventListener('mousedown', () => canvas.focus());
canvas.addEventListener('click', () => canvas.focus());

document.getElementById('break').addEventListener('click', () => {
  if (session.bridge) session.bridge.requestBreak();
  canvas.focus();
});
document.getElementById('screenshot').addEventListener('click', () => {
  screenshot();
  canvas.focus();
});
document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
