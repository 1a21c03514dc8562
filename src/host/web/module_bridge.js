// The page's side of the running module. Built in as a --pre-js, so that it
// sees the module's memory and file system: the queue of key words the
// program takes from, the break request, the canvas the frames go to, the
// user's folder in the browser's storage, and the waits in which the
// program gives the browser its turn.
//
// The program runs on this thread. The page never calls into it while it
// waits: event handlers only queue key words and set the flags in the
// host's Signals, and wake the wait; the files panel works on the file
// system, which is JavaScript of its own. The one call into the compiled
// code is the key translation, which touches nothing of a run.
//
// The page (page.js) reaches this as `module.zebo`, and hands in its own
// callbacks as the module option `page`.
function makeZeboBridge() {
  'use strict';

  // The program's current folder, the user's pictures, and its own state
  // (the rescue store: rescued pictures, the recovery copy), each kept in
  // IndexedDB.
  const folder = '/zebo';
  const stateHome = '/state';
  const store = stateHome + '/zebo';

  // zebo_translate_key's actions, as KeyAction in browser_keys.h.
  const Action = {
    none: 0,
    swallow: 1,
    word: 2,
    breakRequest: 3,
    screenshot: 4,
    toggleFullscreen: 5,
    bell: 6,
    altDigit: 7,
  };

  let page = {};
  let signals = 0;    // HEAPU32 index of WebHost::Signals: keys queued, break pending
  let keys = [];      // key words (character | scan << 8) the program has not taken
  let keysTaken = 0;  // how many of those it has taken
  // Pointer events the program has not taken, each with how many key words
  // had been queued before it, so that the program takes both in order.
  let pointer = [];
  let keysQueuedInAll = 0;
  let keysTakenInAll = 0;
  let waker = null;  // resumes the program's key wait
  let wakeTimer = 0;
  let altCode = null;  // a character code typed with Alt and the keypad
  let folderChanged = false;
  let writing = Promise.resolve();  // IndexedDB writes, one after another
  let context = null;
  let audio = null;
  const idleWaiters = [];   // for measuring: see idle()
  let endlessDevices = 32;  // device numbers for endlessFile(), clear of the file system's own
  const turn = new MessageChannel();
  let turnWaiter = null;
  turn.port1.onmessage = () => {
    const resume = turnWaiter;
    turnWaiter = null;
    if (resume) resume();
  };

  function tell(name, ...args) {
    if (typeof page[name] === 'function') page[name](...args);
  }

  // --- The program's waits.

  function inputWaiting() {
    return keys.length > keysTaken || pointer.length > 0 || (signals && HEAPU32[signals + 1] !== 0);
  }

  // Resumes a waiting program, after the handler that has input for it has
  // returned (no compiled code may be on the stack when it resumes).
  function wake() {
    if (!waker) return;
    const resume = waker;
    waker = null;
    clearTimeout(wakeTimer);
    queueMicrotask(resume);
  }

  function waitForInput(limit, wakeUp) {
    if (inputWaiting()) {
      wakeUp();
      return;
    }
    waker = wakeUp;
    if (limit >= 0) wakeTimer = setTimeout(wake, limit);
    for (const resolve of idleWaiters.splice(0)) resolve();
  }

  // One turn for the browser: drawing, key events, a Break click. A message
  // to ourselves comes back after the tasks already waiting, without the
  // clamping that timers get.
  function giveTurn(wakeUp) {
    turnWaiter = wakeUp;
    turn.port2.postMessage(0);
  }

  // --- The pointer. The page hands in what a button, a finger or a tool
  // did at a pixel of the 320 x 200 screen (its own coordinates mapped back
  // first; -1, -1 for off the screen), and the program turns it into the
  // keys it stands for at its next key wait (host/pointer/pointer_translator.h).
  // A stroke is pointerDown and then pointerMove for every sample; the wheel
  // is notches away from the user, negative towards.

  const PointerAction = {paint: 0, erase: 1, pick: 2};

  function pushPointer(kind, a, b, c) {
    pointer.push({before: keysQueuedInAll, event: [kind, a, b | 0, c | 0]});
    if (signals) HEAPU32[signals + 2] = 1;
    wake();
  }

  function pointerDown(action, x, y) {
    pushPointer(0, action, x, y);
  }

  function pointerMove(x, y) {
    pushPointer(1, 0, x, y);
  }

  function wheel(notches) {
    if (notches) pushPointer(2, 0, notches, 0);
  }

  // The events whose earlier key words the program has all taken.
  function takePointer(events, capacity) {
    let count = 0;
    while (count < capacity && count < pointer.length && pointer[count].before <= keysTakenInAll) {
      for (let i = 0; i < 4; i++) HEAP32[(events >> 2) + 4 * count + i] = pointer[count].event[i];
      count++;
    }
    pointer = pointer.slice(count);
    if (pointer.length === 0) HEAPU32[signals + 2] = 0;
    return count;
  }

  // --- Keys.

  function keysQueued() {
    if (signals) HEAPU32[signals] = 1;
    wake();
  }

  function pushKey(word) {
    keys.push(word);
    keysQueuedInAll++;
    keysQueued();
  }

  function requestBreak() {
    if (signals) HEAPU32[signals + 1] = 1;
    wake();
  }

  function takeKeys(words, capacity) {
    // Not past a pointer event: the program takes that first.
    const beforePointer = pointer.length ? pointer[0].before - keysTakenInAll : Infinity;
    const count = Math.min(capacity, keys.length - keysTaken, beforePointer);
    for (let i = 0; i < count; i++) {
      HEAPU16[(words >> 1) + i] = keys[keysTaken + i];
    }
    keysTaken += count;
    keysTakenInAll += count;
    if (keysTaken === keys.length) {
      keys = [];
      keysTaken = 0;
      HEAPU32[signals] = 0;
    }
    return count;
  }

  function translate(code, key, flags) {
    const top = stackSave();
    try {
      return _zebo_translate_key(allocateUTF8OnStack(code), allocateUTF8OnStack(key), flags) >>> 0;
    } finally {
      stackRestore(top);
    }
  }

  // A keydown on the screen; true when the program takes the key (then the
  // browser must not act on it).
  function keyDown(event) {
    const flags = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
        (event.getModifierState('AltGraph') ? 8 : 0) |
        (event.getModifierState('NumLock') ? 16 : 0) | (event.repeat ? 32 : 0);
    // A character that arrives decomposed (e and a combining accent) has
    // a code page 437 code only once composed.
    const key = event.key.length > 1 ? event.key.normalize('NFC') : event.key;
    const outcome = translate(event.code, key, flags);
    switch ((outcome >>> 16) & 0xff) {
      case Action.none:
        return false;
      case Action.word:
        pushKey(outcome & 0xffff);
        break;
      case Action.breakRequest:
        requestBreak();
        break;
      case Action.screenshot:
        tell('screenshot');
        break;
      case Action.toggleFullscreen:
        tell('toggleFullscreen');
        break;
      case Action.bell:
        bell();
        break;
      case Action.altDigit:
        altCode = ((altCode || 0) * 10 + (outcome >>> 24)) % 256;
        break;
    }
    return true;
  }

  // Alt going up ends a character typed by its code; code 0 gives nothing.
  function keyUp(event) {
    if (event.key === 'Alt' && altCode !== null) {
      if (altCode !== 0) pushKey(altCode);
      altCode = null;
    }
  }

  function focusLost() {
    altCode = null;
  }

  function bell() {
    try {
      audio = audio || new AudioContext();
      const tone = audio.createOscillator();
      const level = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = 800;
      level.gain.value = 0.05;
      tone.connect(level).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.1);
    } catch (error) {
      // No sound to be had: the bell stays silent, as the window's does.
    }
    tell('bell');
  }

  // --- The screen.

  function draw(rgba) {
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, 320 * 200 * 4);
    context.putImageData(new ImageData(pixels, 320, 200), 0, 0);
    tell('drawn');
  }

  function openDisplay() {
    tell('displayOpened');
  }

  // Back to the mode of the start: a black screen.
  function closeDisplay() {
    context.fillStyle = '#000';
    context.fillRect(0, 0, 320, 200);
    tell('displayClosed');
  }

  // --- The folder in the browser's storage.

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

  // Writes the folder and the store back to IndexedDB; resolves true when
  // the browser took it.
  function persist() {
    writing = writing.then(() => new Promise((resolve) => {
                             FS.syncfs(false, (error) => {
                               if (error) tell('storageFailed', String(error));
                               resolve(!error);
                             });
                           }));
    return writing;
  }

  // A change the page made to the folder or the store: written back, then
  // shown in the files panel.
  function persistChange() {
    return persist().then(() => tell('folderChanged'));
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
      tell('folderChanged');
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

  // The pictures the program rescued, newest first (their names begin
  // with the date and time).
  function listRescued() {
    return filesIn(store, (name) => /^picture-.*\.txt$/.test(name)).sort(byName).reverse();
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

  // This run's recovery copy (the picture while it is unsaved, at most a
  // second old), as it stands: for the page to keep while the tab closes.
  function recoveryCopy() {
    const copies = filesIn(store, (name) => /^recovery-.*\.txt$/.test(name));
    if (copies.length === 0) return null;
    copies.sort((a, b) => b.modified - a.modified);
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
    page = Module['page'] || {};
    context = Module['canvas'].getContext('2d', {alpha: false});
    FS.mkdir(folder);
    FS.mount(IDBFS, {}, folder);
    FS.mkdir(stateHome, 0o700);
    FS.mount(IDBFS, {}, stateHome);
    ENV['XDG_STATE_HOME'] = stateHome;
    FS.chdir(folder);
    addRunDependency('zebo-folder');
    FS.syncfs(true, (error) => {
      if (error) tell('storageFailed', String(error));
      watchFolder();
      tell('folderLoaded');
      removeRunDependency('zebo-folder');
    });
  }

  // --- For measuring (bench/web_figures.mjs) and testing.

  // Resolves when the program next waits for a key with none waiting, that
  // is when it has done all it had to do.
  function idle() {
    return new Promise((resolve) => idleWaiters.push(resolve));
  }

  // Key words straight into the queue, as many as a benchmark likes,
  // without key events in between.
  function queueKeyWords(words) {
    for (const word of words) keys.push(word);
    keysQueuedInAll += words.length;
    keysQueued();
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

  // --- Between runs, and what the program says.

  function runEnded(wakeUp) {
    tell('runEnded', () => queueMicrotask(wakeUp));
  }

  return {
    // For the module.
    attach: (address) => {
      signals = address >> 2;
    },
    openDisplay,
    draw,
    closeDisplay,
    takeKeys,
    takePointer,
    waitForInput,
    giveTurn,
    syncFolder,
    runEnded,
    consoleText: (text) => tell('consoleText', text),
    diagnostic: (text) => tell('diagnostic', text),
    bell,
    pictureStatus: (fileName, unsaved) => tell('pictureStatus', fileName, unsaved),
    mountFolder,
    // For the page.
    keyDown,
    keyUp,
    focusLost,
    requestBreak,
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
    idle,
    queueKeyWords,
    endlessFile,
    PointerAction,
    pointerDown,
    pointerMove,
    wheel,
    folder,
    store,
  };
}

var zeboBridge = makeZeboBridge();

Module['zebo'] = zeboBridge;
Module['preRun'] = [].concat(Module['preRun'] || [], zeboBridge.mountFolder);
