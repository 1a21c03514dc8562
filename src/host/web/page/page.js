// The page around the program, put together from its parts: the screen
// at the largest whole scale (screen.js), its keys and buttons
// (screen_keys.js), the pointer on it (pointer.js), the key bar for touch
// screens (key_bar.js) and the prompt's text field (line_field.js), the
// help over it (help.js), the files panel over the program's folder and its
// rescued pictures (files_panel.js), the start and end of a run and what
// the program says (run_end.js), no picture lost to a closed tab
// (closed_tab.js), and the status line (status.js). The program itself
// runs in the module (zebo.js); the page talks to it only through
// module.zebo (module_bridge.js), which it hands the callbacks below. A
// module script: nothing of it is global but what it gives the benchmarks
// (window.zeboTrace, trace.js); the compiled program comes from index.html
// (window.zeboWasm).
import './screen_keys.js';
import './pointer.js';

import {restoreRecoveryCopy} from './closed_tab.js';
import {showFiles} from './files_panel.js';
import {waitChanged} from './line_field.js';
import {diagnostic, runEnded, runStarted} from './run_end.js';
import {canvas, screenshot, toggleFullscreen} from './screen.js';
import {session} from './session.js';
import {picture, say, sayKeptAgain, sayNotKept, sayPicture} from './status.js';
import {offerToBenchmarks, trace, tracing} from './trace.js';

// --- The module.

const page = {
  folderLoaded() {
    restoreRecoveryCopy();
    showFiles();
  },
  folderChanged: showFiles,
  // kept: the paths that localStorage holds instead, or null.
  storageFailed(message, kept) {
    const inFolder = `${session.bridge.folder}/`;
    sayNotKept(
        message,
        kept &&
            kept.filter((path) => path.startsWith(inFolder))
                .map((path) => path.slice(inFolder.length)));
  },
  storageKept: sayKeptAgain,
  displayOpened: runStarted,
  drawn() {
    const now = performance.now();
    if (trace.firstFrame === null) {
      trace.firstFrame = now;
      setTimeout(startOfflineCache, 0);
    }
    if (tracing && trace.keyAt !== null) {
      trace.keyToFrame.push(now - trace.keyAt);
      trace.keyAt = null;
    }
    if (tracing && trace.pointerAt !== null) {
      trace.pointerToFrame.push(now - trace.pointerAt);
      trace.pointerAt = null;
    }
    trace.lastFrame = now;
  },
  waiting(wait) {
    session.wait = wait;
    trace.wait = wait;
    waitChanged(wait);
  },
  runEnded,
  pictureStatus(name, unsaved) {
    picture.name = name;
    picture.unsaved = unsaved;
    sayPicture();
  },
  diagnostic,
  consoleText: say,
  screenshot,
  toggleFullscreen,
};

// The offline cache fetches every file of the page: it waits for the first
// frame, so that the first visit's fetches are the program's alone.
let cacheWanted = 'serviceWorker' in navigator && location.protocol !== 'file:';
function startOfflineCache() {
  if (!cacheWanted) return;
  cacheWanted = false;
  navigator.serviceWorker.register('sw.js').catch(() => {});
}

// The module compiled while the page loaded (index.html), for the program.
function instantiateWasm(imports, receive) {
  window.zeboWasm
      .then(
          (module) => WebAssembly.instantiate(module, imports)
                          .then((instance) => receive(instance, module)))
      .catch((error) => say(`ZEBO could not start: ${error}`));
  return {};
}

function start() {
  const options = {canvas, page, instantiateWasm};
  createZebo(options).catch((error) => say(`ZEBO could not start: ${error}`));
  session.bridge = options.zebo;
  offerToBenchmarks(session.bridge);
  canvas.focus();
}

// One program at a time for the folder: two would each write their own
// view of it back over the other's. A second tab waits for the first.
if (navigator.locks) {
  const held = new Promise(() => {});  // until the tab goes
  navigator.locks.request('zebo-folder', {ifAvailable: true}, (lock) => {
    if (lock) {
      start();
      return held;
    }
    say('ZEBO is open in another tab of this browser. It starts here when that tab is closed.');
    navigator.locks.request('zebo-folder', () => {
      start();
      return held;
    });
    return null;
  });
} else {
  start();
}
