// The start and end of a run, and what the program says outside its
// screen: the end screen's "Run again", the line that offers a picture
// rescued from an earlier visit, and the program's other lines in the
// status line.
import {showFiles} from './files_panel.js';
import {canvas} from './screen.js';
import {session} from './session.js';
import {picture, say, sayPicture} from './status.js';

const ended = document.getElementById('ended');
const runAgain = document.getElementById('run-again');
const rescueNote = document.getElementById('rescue-note');

// What the program says outside its screen, in the page's words where the
// page has its own.
export function diagnostic(line) {
  const text = line.replace(/^zebo: /, '').replaceAll(`${session.bridge.store}/`, '');
  const recovered = /^the unsaved picture of a run .* was recovered into (\S+)$/.exec(text);
  if (recovered) {
    // A line of its own, beside the picture, that outlasts the status.
    rescueNote.textContent =
        `The picture you had not saved when ZEBO last ran here is kept as ${recovered[1]}.`;
    rescueNote.hidden = false;
  } else {
    say(text.charAt(0).toUpperCase() + text.slice(1));
  }
  showFiles();
}

export function runStarted() {
  ended.hidden = true;
  canvas.focus();
  sayPicture();
}

export function runEnded(resume) {
  // Whatever the run left unsaved is in the store now.
  picture.unsaved = false;
  showFiles();
  ended.hidden = false;
  runAgain.focus();
  runAgain.onclick = () => {
    runAgain.onclick = null;
    ended.hidden = true;
    canvas.focus();
    resume();
  };
}
