// The page's side of the running module, put together from its parts (the
// --pre-js files before this one): the waits in which the program gives
// the browser its turn (bridge_waits.js), the queues of key words and
// pointer events the program takes from and the break request
// (bridge_keys.js), the canvas the frames go to (bridge_screen.js), the
// user's folder in the browser's storage (bridge_folder.js, written back by
// bridge_storage.js), and the browser's zlib and Download PNG
// (bridge_images.js). Built in as --pre-js files, so that they see the
// module's memory and file system.
//
// The program runs on this thread. The page never calls into it while it
// waits: event handlers only queue key words and set the flags in the
// host's Signals, and wake the wait; the files panel works on the file
// system, which is JavaScript of its own. The calls into the compiled code
// only translate or read: the key translation, the picture as it stands
// and the help's text.
//
// The page (page.js) reaches this as `module.zebo`, and hands in its own
// callbacks as the module option `page`.
function makeZeboBridge() {
  'use strict';

  // What the parts share: the page's callbacks, and what the keys say of
  // the input waiting.
  const hub = {
    page: {},
    tell(name, ...args) {
      if (typeof hub.page[name] === 'function') hub.page[name](...args);
    },
    inputWaiting: () => false,
    host: 0,  // the web host, for zebo_picture_text
    pictureNow,
  };
  const waits = makeZeboWaits(hub);
  const screen = makeZeboScreen(hub);
  const keys = makeZeboKeys(hub, waits.wake, screen.bell);
  hub.inputWaiting = keys.inputWaiting;
  const files = makeZeboFolder(hub);
  const images = makeZeboImages(() => {
    keys.requestPng();
    wakeBetweenRuns();
  });

  function start() {
    hub.page = Module['page'] || {};
    screen.attachCanvas(Module['canvas']);
    files.mountFolder();
  }

  // The picture as it stands (zebo_picture_text), or null between runs. A
  // call into the program that only reads, as the key translation is.
  function pictureNow() {
    if (!hub.host) return null;
    const capacity = 16384;
    const text = _malloc(capacity);
    try {
      const length = _zebo_picture_text(hub.host, text, capacity);
      return length > 0 ? String.fromCharCode.apply(null, HEAPU8.subarray(text, text + length)) :
                          null;
    } finally {
      _free(text);
    }
  }

  // --- Between runs, and what the program says.

  let betweenRuns = null;  // resumes the program waiting between two runs
  let endTold = false;     // the page was told that the run ended
  let againAsked = false;  // the user asked for the next run
  let startFile = null;    // what the next run opens at its start (Open)

  // The program waits between two runs: for the next run, or to make a
  // PNG that the files panel asked for in the meantime (it says which by
  // 1 or 0). The page hears of the end once.
  function runEnded(wakeUp) {
    betweenRuns = wakeUp;
    if (againAsked || images.pngAsked()) {
      wakeBetweenRuns();
    } else if (!endTold) {
      endTold = true;
      hub.tell('runEnded', runAgain);
    }
  }

  function wakeBetweenRuns() {
    const resume = betweenRuns;
    if (!resume) return;
    betweenRuns = null;
    const again = againAsked;
    if (again) {
      againAsked = false;
      endTold = false;
    }
    queueMicrotask(() => resume(again ? 1 : 0));
  }

  function runAgain() {
    againAsked = true;
    wakeBetweenRuns();
  }

  // The files panel's Open, and the end's "Run again with this picture":
  // a run that opens the file at its start, as `zebo FILE` does. A run
  // still going ends first, as a closed window ends it, keeping its
  // picture.
  function openFile(name) {
    startFile = name;
    if (endTold) {
      runAgain();
    } else {
      keys.requestEnd();
    }
  }

  function takeStartFile(path, capacity) {
    const name = startFile;
    startFile = null;
    if (name === null || lengthBytesUTF8(name) >= capacity) return -1;
    return stringToUTF8(name, path, capacity);
  }

  // Would the file-name prompt take the name? (zebo_prompt_takes)
  function promptTakes(name) {
    const text = allocateUTF8(name);
    try {
      return _zebo_prompt_takes(text) !== 0;
    } finally {
      _free(text);
    }
  }

  // Which key wait the program is in (host::pointer::Wait), for the page's
  // text field at the prompt and its F1.
  const waitNames = ['none', 'editMode', 'menuMode', 'lineEditor', 'endOfRun'];
  function waiting(wait) {
    hub.tell('waiting', waitNames[wait] || 'none');
  }

  // The help's lines, as the window shows them (zebo_help_text): a call
  // that only reads a constant, as the key translation touches nothing of
  // a run.
  function helpText() {
    return UTF8ToString(_zebo_help_text());
  }

  return {
    // For the module.
    attach: (signals, host) => {
      keys.attach(signals);
      hub.host = host;
    },
    openDisplay: screen.openDisplay,
    draw: screen.draw,
    closeDisplay: screen.closeDisplay,
    takeKeys: keys.takeKeys,
    takePointer: keys.takePointer,
    waitForInput: waits.waitForInput,
    giveTurn: waits.giveTurn,
    syncFolder: files.syncFolder,
    runEnded,
    takeStartFile,
    inflate: images.inflate,
    deflate: images.deflate,
    takeZlib: images.takeZlib,
    takePngRequest: images.takePngRequest,
    pngMade: images.pngMade,
    consoleText: (text) => hub.tell('consoleText', text),
    diagnostic: (text) => hub.tell('diagnostic', text),
    bell: screen.bell,
    pictureStatus: (fileName, unsaved) => hub.tell('pictureStatus', fileName, unsaved),
    waiting,
    start,
    // For the page.
    keyDown: keys.keyDown,
    keyUp: keys.keyUp,
    focusLost: keys.focusLost,
    requestBreak: keys.requestBreak,
    openFile,
    picturePng: images.askPng,
    promptTakes,
    pressKey: keys.pressKey,
    pointerDown: keys.pointerDown,
    pointerMove: keys.pointerMove,
    wheel: keys.wheel,
    fingerDown: keys.fingerDown,
    fingerMove: keys.fingerMove,
    fingerUp: keys.fingerUp,
    fingerLost: keys.fingerLost,
    helpText,
    listFiles: files.listFiles,
    readFile: files.readFile,
    writeFile: files.writeFile,
    deleteFile: files.deleteFile,
    listRescued: files.listRescued,
    readRescued: files.readRescued,
    deleteRescued: files.deleteRescued,
    moveRescued: files.moveRescued,
    recoveryCopy: files.recoveryCopy,
    restoreRecoveryCopy: files.restoreRecoveryCopy,
    // For measuring (bench/web_figures.mjs) and testing.
    idle: waits.idle,
    queueKeyWords: keys.queueKeyWords,
    endlessFile: files.endlessFile,
    PointerAction: keys.PointerAction,
    holdPointer: keys.holdPointer,
    queuedPointer: keys.queuedPointer,
    folder: files.folder,
    store: files.store,
  };
}

var zeboBridge = makeZeboBridge();

Module['zebo'] = zeboBridge;
// At once, while the WebAssembly is still being compiled: the folder's
// reading from IndexedDB goes on meanwhile, and the program starts when
// both are done.
Module['preInit'] = [].concat(Module['preInit'] || [], zeboBridge.start);
