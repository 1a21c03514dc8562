// No picture lost to a closed tab: the page asks before leaving while the
// picture is unsaved (and only then); a tab closed anyway leaves its
// recovery copy, which the next visit offers as a rescued picture with a
// line saying so, also when only the copy kept in localStorage at the close
// survived; and a second tab waits until the first is gone, since two
// programs would write over each other's folder.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {launchBrowser, openPage, waitFor, waitForFirstFrame, waitForScreen} from './support/browser.mjs';
import {drive} from './support/keys.mjs';
import {play, rgbaOf} from './support/play_host.mjs';
import {servePage} from './support/server.mjs';

const painting = ['Right', 'Space', '+', '+', 'Down', 'Space', 'Right', '-', 'Space'];

let server;
let browser;
let work;
let picture;
let opened;

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'zebo-web-rescue-'));
  // The picture as a save writes it, which is what a recovery copy holds,
  // and the screen of opening it.
  play([...painting, 'Esc', 'Down', 'Down', 'Space', '"x.txt"', 'Enter'], work);
  picture = fs.readFileSync(path.join(work, 'x.txt'));
  opened = play(['Esc', 'Down', 'Space', '"x.txt"', 'Enter', 'snap:opened'], work).screens.opened;
  server = await servePage(process.env.ZEBO_PAGE_DIR);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
  fs.rmSync(work, {recursive: true, force: true});
});

// The files of the rescue store as IndexedDB holds them, by name.
function storeFiles(page) {
  return page.evaluate(
      () => new Promise((resolve, reject) => {
        const opening = indexedDB.open('/state');
        opening.onerror = () => reject(opening.error);
        opening.onsuccess = () => {
          const database = opening.result;
          const files = {};
          const cursor = database.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
          cursor.onsuccess = () => {
            const entry = cursor.result;
            if (!entry) {
              database.close();
              resolve(files);
              return;
            }
            if (entry.value.contents) {
              files[entry.key.replace('/state/zebo/', '')] =
                  String.fromCharCode(...entry.value.contents);
            }
            entry.continue();
          };
        };
      }));
}

async function paintAndWaitForTheCopy(page) {
  await drive(page, painting, () => {});
  await waitFor(async () => {
    const files = await storeFiles(page);
    return Object.keys(files).some(
        (name) => /^recovery-.*\.txt$/.test(name) && files[name] === picture.toString('latin1'));
  }, 'the recovery copy of the picture in IndexedDB');
}

// Closes the tab as a user would, answering the question before leaving;
// returns whether it was asked.
async function closeTab(page) {
  let asked = false;
  page.on('dialog', (dialog) => {
    asked = dialog.type() === 'beforeunload';
    dialog.accept();
  });
  const closed = new Promise((resolve) => page.once('close', resolve));
  await page.close({runBeforeUnload: true});
  await closed;
  return asked;
}

async function statusText(page) {
  return page.$eval('#status', (line) => line.textContent);
}

async function rescueNote(page) {
  return page.$eval('#rescue-note', (line) => (line.hidden ? '' : line.textContent));
}

async function expectTheRescueOffered(page) {
  await waitFor(
      async () => /kept as picture-\S+-recovered\.txt\.$/.test(await rescueNote(page)),
      'the line offering the rescued picture');
  const name = /kept as (picture-\S+-recovered\.txt)/.exec(await rescueNote(page))[1];
  const listed =
      await page.$$eval('#rescued-list .name', (names) => names.map((n) => n.textContent));
  assert.deepEqual(listed, [name]);
  // Moved to the folder, it opens by its name as the picture itself does.
  await page.click('#rescued-list button');
  await waitFor(
      async () => (await page.$$eval('#file-list .name', (n) => n.map((e) => e.textContent)))
                      .includes(name),
      'the rescued picture in the files');
  await page.focus('#screen');
  await drive(page, ['Esc', 'Down', 'Space', `"${name}"`, 'Enter'], () => {});
  await waitForScreen(page, rgbaOf(opened), 'the rescued picture opened');
  return name;
}

test('the page asks before leaving only while the picture is unsaved', async () => {
  const clean = await openPage(browser, server.url);
  assert.equal(await closeTab(clean), false, 'no question with nothing to lose');

  const page = await openPage(browser, server.url);
  await drive(page, painting, () => {});
  await waitFor(
      async () => (await statusText(page)).endsWith('not saved'),
      'the status of an unsaved picture');
  // Asked, the user stays.
  page.once('dialog', (dialog) => dialog.dismiss());
  await page.close({runBeforeUnload: true});
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(page.isClosed(), false);
  // Saved, nothing is asked.
  await drive(page, ['Esc', 'Down', 'Down', 'Space', '"asked.txt"', 'Enter'], () => {});
  await waitFor(
      async () => (await statusText(page)) === 'asked.txt', 'the status of the saved picture');
  assert.equal(await closeTab(page), false);
});

test('a closed tab with an unsaved picture: the next visit offers it', async () => {
  const page = await openPage(browser, server.url);
  await paintAndWaitForTheCopy(page);
  assert.equal(await closeTab(page), true, 'the question before leaving');

  const next = await openPage(browser, server.url);
  try {
    const name = await expectTheRescueOffered(next);
    await waitFor(
        async () => !(await storeFiles(next))[name], 'the picture moved out of the store');
    assert.deepEqual(next.errors, []);
  } finally {
    await next.close();
  }
});

test('the copy kept at the close comes back when the browser had not stored it yet', async () => {
  const page = await openPage(browser, server.url);
  await paintAndWaitForTheCopy(page);
  await closeTab(page);
  // As if IndexedDB had not got the last copy while the tab closed: only
  // localStorage has it.
  const other = await browser.newPage();
  await other.goto(`${server.url}style.css`);  // the same origin, without the program
  await other.evaluate(
      () => new Promise((resolve) => {
        const opening = indexedDB.open('/state');
        opening.onsuccess = () => {
          const database = opening.result;
          const files = database.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA');
          files.openCursor().onsuccess = (event) => {
            const entry = event.target.result;
            if (!entry) return;
            if (/recovery-/.test(entry.key)) entry.delete();
            entry.continue();
          };
          files.transaction.oncomplete = () => {
            database.close();
            resolve();
          };
        };
      }));
  assert.ok(await other.evaluate(() => localStorage.getItem('zebo.recovery') !== null));
  await other.close();

  const next = await openPage(browser, server.url);
  try {
    await expectTheRescueOffered(next);
    assert.equal(await next.evaluate(() => localStorage.getItem('zebo.recovery')), null);
  } finally {
    await next.close();
  }
});

test('a second tab waits until the first is closed', async () => {
  const first = await openPage(browser, server.url);
  const second = await browser.newPage();
  try {
    await second.goto(server.url);
    await waitFor(
        async () => /open in another tab/.test(await statusText(second)),
        'the second tab to say why it waits');
    assert.equal(await second.evaluate(() => window.zeboTrace.firstFrame), null);
    await closeTab(first);
    await waitForFirstFrame(second);
  } finally {
    if (!first.isClosed()) await first.close();
    await second.close();
  }
});
