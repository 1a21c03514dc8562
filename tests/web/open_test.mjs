// The files panel's Open: a run that starts with the file opened, as
// `zebo FILE` does (a name the prompt could take opens as ABRIR opens it,
// any other by its path), whatever the name; a run still going ends first
// and keeps its unsaved picture, and from the end screen Open starts the
// next run at once. An upload of any name is kept, and the upload line
// tells a name the prompt cannot take to be opened with Open or renamed.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {clickFileButton, listedFiles, statusText, storedFile, waitFor, waitForScreen} from './support/browser.mjs';
import {drive} from './support/keys.mjs';
import {play, rgbaOf} from './support/play_host.mjs';
import {useBrowser} from './support/use_browser.mjs';

// A picture file by the format (20 lines of 20 values, each a sign, the
// digits and a blank, "," between them, CR LF after each line) whose cell
// at row 1, column `column` holds colour 15.
function pictureFile(column) {
  const lines = [];
  for (let r = 1; r <= 20; r++) {
    const values = [];
    for (let c = 1; c <= 20; c++) values.push(r === 1 && c === column ? ' 15 ' : ' 0 ');
    lines.push(values.join(',') + '\r\n');
  }
  return Buffer.from(lines.join(''), 'latin1');
}

// name, whether the prompt takes it, and the name the play host opens the
// same picture by (a file system here keeps names of 255 bytes at most).
const cases = [
  ['up.txt', true],
  ['hero+1.txt', false],
  ['my sprite, v2.txt', false],
  ['ж.txt', false],
  [`${'a'.repeat(296)}.txt`, false, 'long300.txt'],
  [`${'b'.repeat(4996)}.txt`, false, 'long5000.txt'],
].map(([name, typed, native], index) => ({name, typed, native: native ?? name, column: index + 1}));

const web = useBrowser('zebo-web-open-', {
  openPage: true,
  prepare: (work) => {
    for (const one of cases) {
      fs.writeFileSync(path.join(work, one.native), pictureFile(one.column));
      one.opened = play(['snap:opened'], work, {file: one.native}).screens.opened;
    }
  },
});

function clickButton(name, text) {
  return clickFileButton(web.page, name, text);
}

test('an upload of any name is kept, and the line says how to open it', async () => {
  for (const one of cases) {
    await web.page.evaluate((name, text) => {
      const files = new DataTransfer();
      files.items.add(new File([text], name));
      document.getElementById('display').dispatchEvent(
          new DragEvent('drop', {dataTransfer: files, bubbles: true, cancelable: true}));
    }, one.name, pictureFile(one.column).toString('latin1'));
    await waitFor(
        async () => (await listedFiles(web.page)).includes(one.name), `${one.native} in the panel`);
    await waitFor(
        async () => (await storedFile(web.page, one.name)) !== null, `${one.native} in IndexedDB`);
    assert.deepEqual(await storedFile(web.page, one.name), pictureFile(one.column));
    // The line names the file, a long name by its first 57 characters.
    const shown = one.name.length > 60 ? `${one.name.slice(0, 57)}...` : one.name;
    await waitFor(
        async () => (await statusText(web.page)).startsWith(`Uploaded ${shown}`),
        `the upload line of ${one.native}`);
    const line = await statusText(web.page);
    if (one.typed) {
      assert.match(line, /: open it by that name$/, one.native);
    } else {
      assert.doesNotMatch(line, /open it by that name/, one.native);
      assert.match(line, /open it with its Open button, or rename it\.$/, one.native);
    }
  }
});

test(
    'Open starts a run with the file opened, as zebo FILE does, keeping an unsaved picture',
    async () => {
      // An unsaved picture on the screen: Open ends its run, and it is kept.
      await web.page.focus('#screen');
      await drive(web.page, ['Right', 'Right', 'Space'], () => {});
      await waitFor(
          async () => (await statusText(web.page)).endsWith('not saved'), 'the unsaved picture');
      for (const one of cases) {
        await clickButton(one.name, 'Open');
        await waitForScreen(web.page, rgbaOf(one.opened), `${one.native} opened by Open`);
      }
      const rescued =
          await web.page.$$eval('#rescued-list .name', (names) => names.map((n) => n.textContent));
      assert.equal(rescued.length, 1, 'the unsaved picture was kept');

      // From the end screen, Open starts the next run at once.
      await web.page.focus('#screen');
      await drive(web.page, ['Esc', 'Down', 'Down', 'Down', 'Space'], () => {});
      await web.page.waitForSelector('#run-again', {visible: true});
      await clickButton(cases[1].name, 'Open');
      await waitForScreen(web.page, rgbaOf(cases[1].opened), 'hero+1.txt opened after the end');
      await web.page.waitForSelector('#run-again', {hidden: true});
      assert.deepEqual(web.page.errors, []);
    });
