// The page around the program: the screen at the largest whole scale, its
// keys, the Break and screenshot buttons, the files panel over the
// program's folder and its rescued pictures, the end of a run and "Run
// again", and no picture lost to a closed tab. The program itself runs in
// the module (zebo.js); this talks to it only through module.zebo
// (module_bridge.js). A module script: nothing of it is global but what it
// gives the benchmarks (window.zeboTrace).

const canvas = document.getElementById('screen');
const display = document.getElementById('display');
const ended = document.getElementById('ended');
const runAgain = document.getElementById('run-again');
const statusLine = document.getElementById('status');
const tall = document.getElementById('tall');
const fileList = document.getElementById('file-list');
const noFiles = document.getElementById('no-files');
const rescuedFiles = document.getElementById('rescued-files');
const rescuedList = document.getElementById('rescued-list');
const rescueNote = document.getElementById('rescue-note');
const upload = document.getElementById('upload');

// What the program last said of the user's picture.
const picture = {
  name: '',
  unsaved: false
};
// Times for the benchmarks (bench/web_figures.mjs): the first frame, and
// with ?trace in the address each key's way to its frame, a way to queue
// key words and pointer events without the browser's events, and for the
// tests a file that never ends.
const trace = {
  firstFrame: null,
  keyToFrame: [],
  keyAt: null
};
const tracing = new URLSearchParams(location.search).has('trace');
window.zeboTrace = trace;

let bridge = null;

function say(text) {
  statusLine.textContent = text;
}

function sayPicture() {
  const name = picture.name || 'a new picture';
  statusLine.textContent = picture.unsaved ? `${name}, not saved` : name;
  document.title = `ZEBO: ${picture.name || 'new picture'}${picture.unsaved ? ' *' : ''}`;
}

// --- The screen: whole pixels, 1:1 or the PC monitor's 4:3.

function layout() {
  const ratio = window.devicePixelRatio || 1;
  const rows = tall.checked ? 240 : 200;
  const box = display.getBoundingClientRect();
  const scale =
      Math.max(1, Math.floor(Math.min((box.width * ratio) / 320, (box.height * ratio) / rows)));
  canvas.style.width = `${(320 * scale) / ratio}px`;
  canvas.style.height = `${(rows * scale) / ratio}px`;
}

tall.checked = localStorage.getItem('zebo.aspect') === '4:3';
tall.addEventListener('change', () => {
  localStorage.setItem('zebo.aspect', tall.checked ? '4:3' : '1:1');
  layout();
  canvas.focus();
});
new ResizeObserver(layout).observe(display);
window.addEventListener('resize', layout);
layout();

function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (display.requestFullscreen) {
    display.requestFullscreen().catch(() => {});
  }
  canvas.focus();
}

function stamp(date) {
  const two = (n) => String(n).padStart(2, '0');
  return (
      `${date.getFullYear()}${two(date.getMonth() + 1)}${two(date.getDate())}-` +
      `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}`);
}

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// The canvas's own PNG, named like the window's screenshots.
function screenshot() {
  canvas.toBlob((blob) => {
    if (blob) {
      const name = `zebo-${stamp(new Date())}.png`;
      download(blob, name);
      say(`Screenshot saved as ${name}`);
    }
  }, 'image/png');
}

// --- Keys: the canvas takes them when it has the focus.

canvas.addEventListener('keydown', (event) => {
  if (tracing) trace.keyAt = event.timeStamp;
  if (bridge && bridge.keyDown(event)) event.preventDefault();
});
canvas.addEventListener('keyup', (event) => {
  if (bridge) bridge.keyUp(event);
});
canvas.addEventListener('blur', () => {
  if (bridge) bridge.focusLost();
});
canvas.addEventListener('mousedown', () => canvas.focus());
canvas.addEventListener('click', () => canvas.focus());

document.getElementById('break').addEventListener('click', () => {
  if (bridge) bridge.requestBreak();
  canvas.focus();
});
document.getElementById('screenshot').addEventListener('click', () => {
  screenshot();
  canvas.focus();
});
document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);

// --- The files panel.

function sizeText(bytes) {
  return bytes < 10000 ? `${bytes} bytes` : `${Math.round(bytes / 1024)} KB`;
}

// A Download link to the bytes as they are at the click.
function downloadLink(name, read) {
  const link = document.createElement('a');
  link.textContent = 'Download';
  link.href = '#';
  link.download = name;
  link.addEventListener('click', () => {
    const url = URL.createObjectURL(new Blob([read(name)]));
    link.href = url;
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  });
  return link;
}

function button(text, action) {
  const made = document.createElement('button');
  made.type = 'button';
  made.textContent = text;
  made.addEventListener('click', action);
  return made;
}

function fileRow(file, ...actions) {
  const item = document.createElement('li');
  const name = document.createElement('span');
  name.className = 'name';
  name.textContent = file.name;
  const size = document.createElement('span');
  size.className = 'size';
  size.textContent = sizeText(file.size);
  item.append(name, size, ...actions);
  return item;
}

function showFiles() {
  const files = bridge.listFiles();
  noFiles.hidden = files.length > 0;
  fileList.replaceChildren(...files.map(
      (file) => fileRow(file, downloadLink(file.name, bridge.readFile), button('Delete', () => {
                          if (confirm(`Delete ${file.name} from this browser's storage?`)) {
                            bridge.deleteFile(file.name).then(() => say(`Deleted ${file.name}`));
                          }
                        }))));
  const rescued = bridge.listRescued();
  rescuedFiles.hidden = rescued.length === 0;
  rescuedList.replaceChildren(...rescued.map(
      (file) => fileRow(file, button('Move to files', () => {
                          try {
                            bridge.moveRescued(file.name).then(
                                () => say(`${file.name} is in the files: open it by that name`));
                          } catch (error) {
                            say(`Cannot move ${file.name}: ${error.message}`);
                          }
                          canvas.focus();
                        }), downloadLink(file.name, bridge.readRescued), button('Delete', () => {
                          if (confirm(`Delete the rescued picture ${file.name}?`)) {
                            bridge.deleteRescued(file.name).then(() => say(`Deleted ${file.name}`));
                          }
                        }))));
}

async function uploadFiles(files) {
  for (const file of files) {
    const exists = bridge.listFiles().some((f) => f.name === file.name);
    if (exists && !confirm(`Replace ${file.name}?`)) continue;
    try {
      await bridge.writeFile(file.name, new Uint8Array(await file.arrayBuffer()));
      say(`Uploaded ${file.name}: open it by that name`);
    } catch (error) {
      say(`Cannot upload ${file.name}: ${error.message}`);
    }
  }
}

upload.addEventListener('change', () => {
  uploadFiles(Array.from(upload.files)).then(() => {
    upload.value = '';
    canvas.focus();
  });
});
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  display.classList.add('dropping');
});
document.addEventListener('dragleave', () => display.classList.remove('dropping'));
document.addEventListener('drop', (event) => {
  event.preventDefault();
  display.classList.remove('dropping');
  if (bridge) uploadFiles(Array.from(event.dataTransfer.files)).then(() => canvas.focus());
});

// --- No picture lost to a closed tab.

// The question before leaving with an unsaved picture.
window.addEventListener('beforeunload', (event) => {
  if (picture.unsaved) {
    event.preventDefault();
    event.returnValue = '';
  }
});

// Leaving anyway: the recovery copy goes to localStorage, which takes it
// at once (IndexedDB may not finish while a tab closes). The next visit
// puts it back in the store, and the program's start turns it into a
// rescued picture as it does the copy of any run that did not end.
const keptCopy = 'zebo.recovery';
function keepRecoveryCopy() {
  if (!bridge || !picture.unsaved) return;
  try {
    const copy = bridge.recoveryCopy();
    if (copy) localStorage.setItem(keptCopy, JSON.stringify(copy));
  } catch (error) {
    // No room or no storage: the copy in IndexedDB is all there is.
  }
}
window.addEventListener('pagehide', keepRecoveryCopy);
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'hidden') keepRecoveryCopy();
});

function restoreRecoveryCopy() {
  const kept = localStorage.getItem(keptCopy);
  if (kept === null) return;
  try {
    bridge.restoreRecoveryCopy(JSON.parse(kept));
  } catch (error) {
    say(`The picture kept when the page was last closed could not be put back: ${error.message}`);
  }
  localStorage.removeItem(keptCopy);
}

// What the program says outside its screen, in the page's words where the
// page has its own.
function diagnostic(line) {
  const text = line.replace(/^zebo: /, '').replaceAll(`${bridge.store}/`, '');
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

// --- The module.

const page = {
  folderLoaded() {
    restoreRecoveryCopy();
    showFiles();
  },
  folderChanged: showFiles,
  storageFailed(message) {
    say(`The browser did not keep the files: ${message}`);
  },
  displayOpened() {
    ended.hidden = true;
    canvas.focus();
    sayPicture();
  },
  drawn() {
    const now = performance.now();
    if (trace.firstFrame === null) trace.firstFrame = now;
    if (tracing && trace.keyAt !== null) {
      trace.keyToFrame.push(now - trace.keyAt);
      trace.keyAt = null;
    }
  },
  runEnded(resume) {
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
  },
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

if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  navigator.serviceWorker.register('sw.js').catch(() => {});
}

function start() {
  const options = {canvas, page};
  createZebo(options).catch((error) => say(`ZEBO could not start: ${error}`));
  bridge = options.zebo;
  if (tracing) {
    trace.bench = {
      idle: bridge.idle,
      queueKeyWords: bridge.queueKeyWords,
      endlessFile: bridge.endlessFile,
      pointerDown: bridge.pointerDown,
      pointerMove: bridge.pointerMove,
      wheel: bridge.wheel,
    };
  }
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
