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

export function sayPicture() {
  const name = picture.name || 'a new picture';
  statusLine.textContent = picture.unsaved ? `${name}, not saved` : name;
  document.title = `ZEBO: ${picture.name || 'new picture'}${picture.unsaved ? ' *' : ''}`;
}
