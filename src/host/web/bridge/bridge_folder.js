// The program's folder and its rescue store on the page's side (a
// --pre-js of the module, see module_bridge.js): both kept in the
// browser's IndexedDB, loaded before the program starts and written back
// when they changed; and what the page's files panel does with them.
function makeZeboFolder(hub) {
  'use strict';

  // The program's current folder, the user's pictures, and its own state
  // (the rescue store: rescued pictures, the recovery copy), each kept in
  // IndexedDB.
  const folder = '/zebo';
  const stateHome = '/state';
  const store = stateHome + '/zebo';

  const storage = makeZeboStorage(hub, [folder, store]);
  let folderChanged = false;
  let endlessDevices = 32;  // device numbers for endlessFile(), clear of the file system's own

  function inFolder(path) {
    return typeof path === 'string' &&
        (path.startsWith(folder + '/') || path.startsWith(stateHome + '/'));
  }

  // The path that a file system call's argument names: a path, a stream or
  // a descriptor.
  function pathOf(target) {
    if (typeof target === 'string') return target;
    const stream = typeof target === 'number' ? FS.getStream(target) : target;
    return stream && typeof stream.path === 'string' ? stream.path : null;
  }

  // Notes every change under the folder, so that the next key wait writes
  // it back: the file system's own calls, by the arguments that name what
  // they change.
  function watchFolder() {
    const changing = {
      write: [0],
      rename: [0, 1],
      unlink: [0],
      rmdir: [0],
      mkdir: [0],
      truncate: [0],
      ftruncate: [0],
      chmod: [0],
      fchmod: [0],
      symlink: [1],
      utime: [0],
    };
    for (const name of Object.keys(changing)) {
      const paths = changing[name];
      const original = FS[name];
      FS[name] = function(...args) {
        if (paths.some((i) => inFolder(pathOf(args[i])))) folderChanged = true;
        return original.apply(this, args);
      };
    }
    const open = FS.open;
    FS.open = function(path, flags, ...rest) {
      // O_WRONLY, O_RDWR, O_CREAT, O_TRUNC
      const writes = typeof flags === 'string' ? flags !== 'r' : (flags & 0o1103) !== 0;
      if (writes && inFolder(pathOf(path))) folderChanged = true;
      return open.call(this, path, flags, ...rest);
    };
  }

  function persist() {
    return storage.persist();
  }

  // A change the page made to the folder or the store: written back, then
  // shown in the files panel; resolves true when the browser kept it.
  function persistChange() {
    return persist().then((kept) => {
      hub.tell('folderChanged');
      return kept;
    });
  }

  function syncFolder(wakeUp) {
    if (!folderChanged) {
      wakeUp();
      return;
    }
    folderChanged = false;
    persist().then((stored) => {
      // What the browser refused is tried again at the next key wait.
      if (!stored) folderChanged = true;
      hub.tell('folderChanged');
      wakeUp();
    });
  }

  function checkedName(name, where = folder) {
    if (!name || name === '.' || name === '..' || name.includes('/')) {
      throw new Error('not a file name: ' + name);
    }
    return where + '/' + name;
  }

  function filesIn(where, wanted) {
    const files = [];
    if (!FS.analyzePath(where).exists) return files;
    for (const name of FS.readdir(where)) {
      const info = FS.stat(where + '/' + name);
      if (FS.isFile(info.mode) && wanted(name)) {
        files.push({name, size: info.size, modified: info.mtime});
      }
    }
    return files;
  }

  // By name, as the bytes of the names compare.
  function byName(a, b) {
    if (a.name < b.name) return -1;
    return a.name > b.name ? 1 : 0;
  }

  function listFiles() {
    return filesIn(folder, () => true).sort(byName);
  }

  // Where a rescued picture stands in the order in which the program kept
  // them, read from its name as the program reads it (zebo rescued lists
  // them so): picture-STAMP-PROCESS[-NUMBER]-HOW.txt, and from earlier
  // versions picture-STAMP.txt and picture-STAMP-NUMBER.txt. The stamp
  // says the second, the number which came later in that second; compared
  // as text, the names would put a number's digits, or the word for how
  // the picture left, in their place.
  function rescueOrder(name) {
    const named = /^picture-(\d{4}-\d{2}-\d{2}-\d{6})(?:-(.*))?\.txt$/.exec(name);
    if (!named) return {dated: false, stamp: '', number: 0};
    const rest = named[2] === undefined ? [] : named[2].split('-');
    const numbers = [];
    while (numbers.length < 2 && rest.length > 0 && /^\d{1,18}$/.test(rest[0])) {
      numbers.push(Number(rest.shift()));
    }
    const number = numbers.length === 2           ? numbers[1] :
        numbers.length === 1 && rest.length === 0 ? numbers[0] :
                                                    0;
    return {dated: true, stamp: named[1], number};
  }

  // Newer first: by the stamp, then the number; names that the program did
  // not make after all others.
  function newerFirst(a, b) {
    const [x, y] = [rescueOrder(a.name), rescueOrder(b.name)];
    if (x.dated !== y.dated) return x.dated ? -1 : 1;
    if (x.stamp !== y.stamp) return x.stamp > y.stamp ? -1 : 1;
    if (x.number !== y.number) return y.number - x.number;
    return -byName(a, b);
  }

  // The pictures the program rescued, newest first.
  function listRescued() {
    return filesIn(store, (name) => /^picture-.*\.txt$/.test(name)).sort(newerFirst);
  }

  function readFile(name) {
    return FS.readFile(checkedName(name));
  }

  function readRescued(name) {
    return FS.readFile(checkedName(name, store));
  }

  function deleteRescued(name) {
    FS.unlink(checkedName(name, store));
    return persistChange();
  }

  // A rescued picture into the folder, where the program opens it by name.
  // The two are kept apart in the browser, so no rename goes from one to
  // the other: a copy, then the rescued file goes.
  function moveRescued(name) {
    const target = checkedName(name);
    if (FS.analyzePath(target).exists) throw new Error(`the folder has a file named ${name}`);
    const source = checkedName(name, store);
    FS.writeFile(target, FS.readFile(source));
    FS.unlink(source);
    return persistChange();
  }

  // The unsaved picture as it stands, under the name of this run's
  // recovery copy (which may be up to a second behind it), for the page to
  // keep while the tab closes; the copy itself between runs. Null when
  // there is neither.
  function recoveryCopy() {
    const copies = filesIn(store, (name) => /^recovery-.*\.txt$/.test(name));
    copies.sort((a, b) => b.modified - a.modified);
    const now = hub.pictureNow();
    if (now !== null) {
      // A run whose copy could not be written yet still has a name for one.
      const name = copies.length > 0 ? copies[0].name : 'recovery-0-closed.txt';
      return {name, modified: Date.now(), text: now};
    }
    if (copies.length === 0) return null;
    const copy = copies[0];
    const bytes = FS.readFile(store + '/' + copy.name);
    return {
      name: copy.name,
      modified: copy.modified.getTime(),
      text: String.fromCharCode.apply(null, bytes)
    };
  }

  // A recovery copy kept while a tab closed, back in the store unless the
  // store has it already: the program's start turns it into a rescued
  // picture, as it does the copy of any run that did not end.
  function restoreRecoveryCopy(copy) {
    if (!copy || !/^recovery-[^/]*\.txt$/.test(copy.name)) return;
    const path = store + '/' + copy.name;
    const there = FS.analyzePath(path);
    if (there.exists && FS.stat(path).mtime.getTime() >= copy.modified) return;
    if (!FS.analyzePath(store).exists) FS.mkdirTree(store, 0o700);
    const bytes = Uint8Array.from(copy.text, (c) => c.charCodeAt(0));
    FS.writeFile(path, bytes, {mode: 0o600});
    FS.utime(path, copy.modified, copy.modified);
  }

  // A new file under the name, even while the program still reads an old
  // one by that name: that read goes on with the old contents.
  function writeFile(name, bytes) {
    const path = checkedName(name);
    if (FS.analyzePath(path).exists) FS.unlink(path);
    FS.writeFile(path, bytes);
    return persistChange();
  }

  function deleteFile(name) {
    FS.unlink(checkedName(name));
    return persistChange();
  }

  function mountFolder() {
    FS.mkdir(folder);
    FS.mount(IDBFS, {}, folder);
    FS.mkdir(stateHome, 0o700);
    FS.mount(IDBFS, {}, stateHome);
    ENV['XDG_STATE_HOME'] = stateHome;
    FS.chdir(folder);
    addRunDependency('zebo-folder');
    storage.endEveryWrite();
    FS.syncfs(true, (error) => {
      if (error) hub.tell('storageFailed', String(error), null);
      // What only localStorage kept goes to IndexedDB at the first key wait.
      if (storage.restoreUnstored()) folderChanged = true;
      watchFolder();
      hub.tell('folderLoaded');
      removeRunDependency('zebo-folder');
    });
  }

  // A file that never ends, for the tests of long work: every read of it
  // gives blanks, which only separate a picture file's items, so an open of
  // it reads on for the first number until something breaks it off. The
  // reads count themselves in the object returned. It goes outside the
  // folder, whose storage keeps only files and folders.
  function endlessFile(path) {
    const reads = {blocks: 0};
    const device = FS.makedev(endlessDevices++, 0);
    FS.registerDevice(device, {
      read: (stream, buffer, offset, length) => {
        buffer.fill(0x20, offset, offset + length);
        reads.blocks++;
        return length;
      },
    });
    FS.mkdev(path, 0o444, device);
    return reads;
  }

  return {
    folder,
    store,
    mountFolder,
    syncFolder,
    listFiles,
    readFile,
    writeFile,
    deleteFile,
    listRescued,
    readRescued,
    deleteRescued,
    moveRescued,
    recoveryCopy,
    restoreRecoveryCopy,
    endlessFile,
  };
}
