// The files panel over the program's folder: a picture uploaded (with the
// file input, or dropped on the page) opens by its name as the play host
// opens the same file; Download gives the bytes the browser stores;
// Delete takes the file out of the folder and out of IndexedDB.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {listedFiles, storedFile, waitFor, waitForScreen} from './support/browser.mjs';
import {drive} from './support/keys.mjs';
import {play, rgbaOf} from './support/play_host.mjs';
import {useBrowser} from './support/use_browser.mjs';

// A picture file by the format: 20 lines of 20 values, each a sign, the
// digits and a blank, "," between them and CR LF after each line. Row r,
// column c holds (r * 20 + c) % 248, and one value that is not whole.
function pictureFile() {
  const lines = [];
  for (let r = 0; r < 20; r++) {
    const values = [];
    for (let c = 0; c < 20; c++) values.push(` ${(r * 20 + c) % 248} `);
    lines.push(values.join(',') + '\r\n');
  }
  return Buffer.from(lines.join('').replace(' 21 ,', ' 21.5 ,'), 'latin1');
}

const web = useBrowser('zebo-web-files-', {openPage: true});

// The files panel's row for a file.
async function rowOf(name) {
  for (const item of await web.page.$$('#file-list li')) {
    if ((await item.$eval('.name', (shown) => shown.textContent)) === name) return item;
  }
  throw new Error(`no row for ${name} in the files panel`);
}

// A row's button with that text.
async function buttonOf(row, text) {
  for (const button of await row.$$('button')) {
    if ((await button.evaluate((element) => element.textContent)) === text) return button;
  }
  throw new Error(`no ${text} button in the row`);
}

async function uploaded(name) {
  await waitFor(
      async () => (await listedFiles(web.page)).includes(name), `${name} in the files panel`);
  await waitFor(async () => (await storedFile(web.page, name)) !== null, `${name} in IndexedDB`);
}

test('an uploaded picture opens by its name', async () => {
  fs.writeFileSync(path.join(web.work, 'up.txt'), pictureFile());
  const opening = ['Esc', 'Down', 'Space', '"up.txt"', 'Enter', 'snap:opened'];
  const expected = play(opening, web.work);
  await (await web.page.$('#upload')).uploadFile(path.join(web.work, 'up.txt'));
  await uploaded('up.txt');
  assert.deepEqual(await storedFile(web.page, 'up.txt'), pictureFile());
  await web.page.focus('#screen');
  await drive(
      web.page, opening, (name) => waitForScreen(web.page, rgbaOf(expected.screens[name]), name));
});

test('a picture dropped on the page is uploaded', async () => {
  await web.page.evaluate((text) => {
    const files = new DataTransfer();
    files.items.add(new File([text], 'dropped.txt'));
    document.getElementById('display').dispatchEvent(
        new DragEvent('drop', {dataTransfer: files, bubbles: true, cancelable: true}));
  }, pictureFile().toString('latin1'));
  await uploaded('dropped.txt');
  assert.deepEqual(await storedFile(web.page, 'dropped.txt'), pictureFile());
});

test('Download gives the stored bytes', async () => {
  const downloads = fs.mkdtempSync(path.join(web.work, 'downloads-'));
  const session = await web.page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  const link = await (await rowOf('up.txt')).$('a');
  await link.click();
  const file = path.join(downloads, 'up.txt');
  await waitFor(
      () => fs.existsSync(file) && fs.statSync(file).size === pictureFile().length, 'the download');
  assert.deepEqual(fs.readFileSync(file), await storedFile(web.page, 'up.txt'));
});

test('Delete takes the file out of the folder and the browser storage', async () => {
  web.page.once('dialog', (dialog) => dialog.accept());
  await (await buttonOf(await rowOf('dropped.txt'), 'Delete')).click();
  await waitFor(
      async () => !(await listedFiles(web.page)).includes('dropped.txt'),
      'dropped.txt gone from the panel');
  await waitFor(
      async () => (await storedFile(web.page, 'dropped.txt')) === null,
      'dropped.txt gone from IndexedDB');
  assert.deepEqual(await listedFiles(web.page), ['up.txt']);
  assert.deepEqual(web.page.errors, []);
});
