// The page's status line and title: what the program last said of the
// user's picture, and the page's own brief messages.
const statusLine = document.getElementById('status');

// What the program last said of the user's picture.
export const picture = {
  name: '',
  unsaved: false
};

export function say(text) {
  statusLine.textContent = text;
}

// Whether the browser refused the last write of the files: the title says
// so until it takes one again.
let notKept = false;

function sayTitle() {
  document.title = `ZEBO: ${picture.name || 'new picture'}${picture.unsaved ? ' *' : ''}` +
      (notKept ? ' (not kept by the browser)' : '');
}

export function sayPicture() {
  const name = picture.name || 'a new picture';
  statusLine.textContent = picture.unsaved ? `${name}, not saved` : name;
  sayTitle();
}

// The browser did not keep the files (message, its reason): kept lists
// the names that the next way of keeping them (localStorage) holds, or is
// null when that failed as well.
export function sayNotKept(message, kept) {
  notKept = true;
  if (kept === null) {
    say(`The browser did not keep the files (${message}). Download your pictures to keep them.`);
  } else if (kept.length > 0) {
    say(`The browser did not keep ${kept.join(', ')} (${message}). ` +
        'It is kept in its local storage for now.');
  } else {
    say(`The browser did not keep the files (${message}). ` +
        'The picture is kept in its local storage for now.');
  }
  sayTitle();
}

// The browser took the files again.
export function sayKeptAgain() {
  if (!notKept) return;
  notKept = false;
  sayPicture();
}
