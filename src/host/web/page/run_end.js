// The start and end of a run, and what the program says outside its
// screen: the end screen's "Run again", and "Run again with this picture"
// when the run's picture was rescued as it ended (a slip at the file-name
// prompt ends the run, as it always did: this is the way back), the line
// that offers a picture rescued from an earlier visit, and the program's
// other lines in the status line.
import {showFiles} from './files_panel.js';
import {canvas} from './screen.js';
import {session} from './session.js';
import {picture, say, sayPicture} from './status.js';

const ended = document.getElementById('ended');
const runAgain = document.getElementById('run-again');
const runAgainWith = document.getElementById('run-again-with');
const rescueNote = document.getElementById('rescue-note');

// Where this run's picture was rescued, if it was.
let rescued = null;

// What the program says outside its screen, in the page's words where the
// page has its own.
export function diagnostic(line) {
  const text = line.replace(/^zebo: /, '').replaceAll(`${session.bridge.store}/`, '');
  const kept = /^the unsaved picture was kept in (.+?)(, since the rescue store .*)?$/.exec(
      line.replace(/^zebo: /, ''));
  if (kept) rescued = kept[1];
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
  rescued = null;
  ended.hidden = true;
  canvas.focus();
  sayPicture();
}

export function runEnded(resume) {
  // Whatever the run left unsaved is in the store now.
  picture.unsaved = false;
  showFiles();
  ended.hidden = false;
  runAgainWith.hidden = rescued === null;
  runAgain.focus();
  const thisPicture = rescued;
  const next = (start) => () => {
    runAgain.onclick = null;
    runAgainWith.onclick = null;
    ended.hidden = true;
    canvas.focus();
    start();
  };
  runAgain.onclick = next(resume);
  runAgainWith.onclick = next(() => session.bridge.openFile(thisPicture));
}
