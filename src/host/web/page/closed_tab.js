// No picture lost to a closed tab: the question before leaving while the
// picture is unsaved, and the picture kept where a closing tab can still
// write, to be put back on the next visit.
import {session} from './session.js';
import {picture, say} from './status.js';

// The question before leaving with an unsaved picture.
window.addEventListener('beforeunload', (event) => {
  if (picture.unsaved) {
    event.preventDefault();
    event.returnValue = '';
  }
});

// Leaving anyway, or out of sight (a hidden tab may be closed without
// another word): the picture as it stands, not the recovery copy, which
// may be up to a second behind it, goes to localStorage, which takes it at
// once (IndexedDB may not finish while a tab closes). The next visit puts
// it back in the store as the recovery copy, and the program's start turns
// it into a rescued picture as it does the copy of any run that did not end.
const keptCopy = 'zebo.recovery';
function keepRecoveryCopy() {
  if (!session.bridge || !picture.unsaved) return;
  try {
    const copy = session.bridge.recoveryCopy();
    if (copy) localStorage.setItem(keptCopy, JSON.stringify(copy));
  } catch (error) {
    // No room or no storage: the copy in IndexedDB is all there is.
  }
}
window.addEventListener('pagehide', keepRecoveryCopy);
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'hidden') keepRecoveryCopy();
});

export function restoreRecoveryCopy() {
  const kept = localStorage.getItem(keptCopy);
  if (kept === null) return;
  try {
    session.bridge.restoreRecoveryCopy(JSON.parse(kept));
  } catch (error) {
    say(`The picture kept when the page was last closed could not be put back: ${error.message}`);
  }
  localStorage.removeItem(keptCopy);
}
