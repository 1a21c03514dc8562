// Writing the program's folder and its rescue store back to IndexedDB (a
// --pre-js of the module, see module_bridge.js), so that every write ends
// and nothing the browser refused is lost.
//
// A write that the browser refuses as a whole (over its quota) ends only in
// the transaction's abort, which Emscripten's IDBFS does not listen for:
// its callback never came, the program waited for ever at its next key
// wait, and the files were gone with the tab. Here the abort ends the write
// as an error does. The files that IndexedDB then lacks go to localStorage,
// the next way to keep them that works (it has a quota of its own, and its
// writes are synchronous); the next visit puts them back, and once
// IndexedDB takes them they leave localStorage again.
function makeZeboStorage(hub, roots) {
  'use strict';

  const keptKey = 'zebo.unstored';
  // What IndexedDB holds as of the last write it took: path -> time.
  let stored = new Map();

  // Every IDBFS write ends: in success, in an error, or in an abort.
  function endEveryWrite() {
    const reconcile = IDBFS.reconcile;
    IDBFS.reconcile = (src, dst, callback) => {
      const database = src.type === 'remote' ? src.db : dst.db;
      let ended = false;
      const end = (error) => {
        if (ended) return;
        ended = true;
        callback(error);
      };
      const transaction = database.transaction;
      database.transaction = function(...args) {
        const made = transaction.apply(this, args);
        made.addEventListener('abort', () => {
          end(made.error || new DOMException('the browser gave the write up', 'AbortError'));
        });
        return made;
      };
      try {
        reconcile(src, dst, end);
      } finally {
        delete database.transaction;
      }
    };
  }

  // The files under the roots as they are now: path -> time.
  function snapshot() {
    const files = new Map();
    const walk = (where) => {
      if (!FS.analyzePath(where).exists) return;
      for (const name of FS.readdir(where)) {
        if (name === '.' || name === '..') continue;
        const path = where + '/' + name;
        const info = FS.lstat(path);
        if (FS.isDir(info.mode)) {
          walk(path);
        } else if (FS.isFile(info.mode)) {
          files.set(path, info.mtime.getTime());
        }
      }
    };
    roots.forEach(walk);
    return files;
  }

  function underRoots(path) {
    return typeof path === 'string' && !path.split('/').includes('..') &&
        roots.some((root) => path.startsWith(root + '/'));
  }

  // The files that IndexedDB lacks (new or changed since its last write),
  // into localStorage; gives their paths, or null when localStorage
  // refused them too.
  function keepUnstored(now) {
    const kept = {};
    // (No destructuring in for-of: this emscripten's optimizer loses it.)
    for (const path of now.keys()) {
      const time = now.get(path);
      if (stored.get(path) === time) continue;
      const bytes = FS.readFile(path);
      let text = '';
      for (let i = 0; i < bytes.length; i += 8192) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      }
      kept[path] = {modified: time, text};
    }
    try {
      if (Object.keys(kept).length === 0) {
        localStorage.removeItem(keptKey);
      } else {
        localStorage.setItem(keptKey, JSON.stringify(kept));
      }
    } catch (error) {
      return null;
    }
    return Object.keys(kept);
  }

  // At the start: the files an earlier visit could keep only in
  // localStorage, back where they were, unless a newer file is there. They
  // stay in localStorage until IndexedDB has taken them; says whether any
  // came back.
  function restoreUnstored() {
    stored = snapshot();
    let kept = null;
    try {
      kept = JSON.parse(localStorage.getItem(keptKey) || 'null');
    } catch (error) {
      kept = null;
    }
    if (!kept || typeof kept !== 'object') return false;
    let restored = false;
    for (const path of Object.keys(kept)) {
      const file = kept[path];
      if (!underRoots(path) || !file || typeof file.text !== 'string') continue;
      const there = FS.analyzePath(path);
      if (there.exists && FS.stat(path).mtime.getTime() >= file.modified) continue;
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      FS.writeFile(path, Uint8Array.from(file.text, (c) => c.charCodeAt(0)));
      FS.utime(path, file.modified, file.modified);
      restored = true;
    }
    return restored;
  }

  // Writes the roots back to IndexedDB; resolves true when the browser took
  // it. What it refused is kept in localStorage meanwhile, and the page is
  // told either way.
  let writing = Promise.resolve();  // one write after another
  function persist() {
    writing = writing.then(() => new Promise((resolve) => {
                             const now = snapshot();
                             FS.syncfs(false, (error) => {
                               if (error) {
                                 hub.tell('storageFailed', String(error), keepUnstored(now));
                               } else {
                                 stored = now;
                                 try {
                                   localStorage.removeItem(keptKey);
                                 } catch (ignored) {
                                   // Nothing kept there to take back.
                                 }
                                 hub.tell('storageKept');
                               }
                               resolve(!error);
                             });
                           }));
    return writing;
  }

  return {endEveryWrite, restoreUnstored, persist};
}
