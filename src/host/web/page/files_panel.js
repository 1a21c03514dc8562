// The files panel over the program's folder and its rescued pictures:
// Open (a run that starts with the file opened), Download, Download PNG (the
// picture as an indexed PNG of the VGA palette, at the scale chosen above
// the list) and Delete for each file, Upload (and files dropped on the page)
// into the folder, and a rescued picture moved to the folder to be opened
// by its name.
import {canvas, display, download} from './screen.js';
import {session} from './session.js';
import {say} from './status.js';

const fileList = document.getElementById('file-list');
const noFiles = document.getElementById('no-files');
const rescuedFiles = document.getElementById('rescued-files');
const rescuedList = document.getElementById('rescued-list');
const upload = document.getElementById('upload');
const pngScale = document.getElementById('png-scale');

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

// The PNG's name: the file's without its extension, and the scale.
function pngName(name, scale) {
  const dot = name.lastIndexOf('.');
  const stem = dot > 0 ? name.slice(0, dot) : name;
  return `${stem}${scale > 1 ? `-x${scale}` : ''}.png`;
}

// Download PNG: the program reads the file as an open would and makes the
// PNG in its next wait.
function downloadPng(path, name) {
  return button('Download PNG', () => {
    const scale = Number(pngScale.value);
    session.bridge.picturePng(path, scale)
        .then((png) => download(new Blob([png], {type: 'image/png'}), pngName(name, scale)))
        .catch((error) => say(`No PNG of ${name}: ${error.message}`));
  });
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

export function showFiles() {
  const files = session.bridge.listFiles();
  noFiles.hidden = files.length > 0;
  fileList.replaceChildren(...files.map(
      (file) => fileRow(
          file,
          button(
              'Open',
              () => {
                session.bridge.openFile(file.name);
                canvas.focus();
              }),
          downloadLink(file.name, session.bridge.readFile), downloadPng(file.name, file.name),
          button('Delete', () => {
            if (confirm(`Delete ${file.name} from this browser's storage?`)) {
              session.bridge.deleteFile(file.name).then(() => say(`Deleted ${file.name}`));
            }
          }))));
  const rescued = session.bridge.listRescued();
  rescuedFiles.hidden = rescued.length === 0;
  rescuedList.replaceChildren(...rescued.map(
      (file) => fileRow(
          file,
          button(
              'Move to files',
              () => {
                try {
                  session.bridge.moveRescued(file.name).then(
                      () => say(`${file.name} is in the files: open it by that name`));
                } catch (error) {
                  say(`Cannot move ${file.name}: ${error.message}`);
                }
                canvas.focus();
              }),
          downloadLink(file.name, session.bridge.readRescued),
          downloadPng(`${session.bridge.store}/${file.name}`, file.name), button('Delete', () => {
            if (confirm(`Delete the rescued picture ${file.name}?`)) {
              session.bridge.deleteRescued(file.name).then(() => say(`Deleted ${file.name}`));
            }
          }))));
}

// Any name is kept, but the file-name prompt takes only some (no commas,
// no "+", only characters of code page 437, one line long at most): the
// line says how to open the others.
function uploadedLine(name) {
  const shown = name.length > 60 ? `${name.slice(0, 57)}...` : name;
  if (session.bridge.promptTakes(name)) return `Uploaded ${shown}: open it by that name`;
  return `Uploaded ${shown}. The file-name prompt cannot take that name: ` +
      'open it with its Open button, or rename it.';
}

async function uploadFiles(files) {
  for (const file of files) {
    const exists = session.bridge.listFiles().some((f) => f.name === file.name);
    if (exists && !confirm(`Replace ${file.name}?`)) continue;
    try {
      const kept =
          await session.bridge.writeFile(file.name, new Uint8Array(await file.arrayBuffer()));
      // One the browser did not keep says so instead (storageFailed).
      if (kept) say(uploadedLine(file.name));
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
  if (session.bridge) uploadFiles(Array.from(event.dataTransfer.files)).then(() => canvas.focus());
});
