// No picture lost to a closed tab: the page asks before leaving while the
// picture is unsaved (and only then); a tab closed anyway leaves its
// recovery copy, which the next visit offers as a rescued picture with a
// line saying so, also when only the copy kept in localStorage at the close
// survived, and with the picture as it stood at the close, not as the last
// copy had it; and a second tab waits until the first is gone, since two
// programs would write over each other's folder.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {openPage, statusText, storedFiles, waitFor, waitForFirstFrame, waitForScreen} from './support/browser.mjs';
import {drive} from './support/keys.mjs';
import {play, rgbaOf} from './support/play_host.mjs';
import {useBrowser} from './support/use_browser.mjs';

const painting = ['Right', 'Space', '+', '+', 'Down', 'Space', 'Right', '-', 'Space'];

// The rescue store, where the recovery copies and rescued pictures are.
const store = '/state/zebo';

let picture;
let opened;
let painted;
let allButTheLast;

const web = useBrowser('zebo-web-rescue-', {
  prepare: (work) => {
    // The picture as a save writes it, which is what a recovery copy holds,
    // and the screen of opening it.
    play([...painting, 'Esc', 'Down', 'Down', 'Space', '"x.txt"', 'Enter'], work);
    picture = fs.readFileSync(path.join(work, 'x.txt'));
    opened = play(['Esc', 'Down', 'Space', '"x.txt"', 'Enter', 'snap:opened'], work).screens.opened;
    painted = play([...painting, 'snap:painted'], work).screens.painted;
    play([...painting.slice(0, -1), 'Esc', 'Down', 'Down', 'Space', '"less.txt"', 'Enter'], work);
    allButTheLast = fs.readFileSync(path.join(work, 'less.txt'));
  },
});

async function paintAndWaitForTheCopy(page) {
  await drive(page, painting, () => {});
  await waitFor(async () => {
    const files = await storedFiles(page, store);
    return Object.keys(files).some(
        (name) => /^recovery-.*\.txt$/.test(name) && files[name].equals(picture));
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
  const clean = await openPage(web.browser, web.server.url);
  assert.equal(await closeTab(clean), false, 'no question with nothing to lose');

  const page = await openPage(web.browser, web.server.url);
  await drive(page, painting, () => {});
  await waitFor(
      async () => (await statusText(page)).endsWith('not saved'),
      'the status of an unsaved picture');
  // Asked, the user stays: once the question is answered, the tab goes on
  // answering, and the save below is made in it.
  const answered = new Promise((resolve) => {
    page.once('dialog', (dialog) => resolve(dialog.dismiss()));
  });
  await page.close({runBeforeUnload: true});
  await answered;
  assert.equal(await page.evaluate(() => document.visibilityState), 'visible');
  assert.equal(page.isClosed(), false);
  // Saved, nothing is asked.
  await drive(page, ['Esc', 'Down', 'Down', 'Space', '"asked.txt"', 'Enter'], () => {});
  await waitFor(
      async () => (await statusText(page)) === 'asked.txt', 'the status of the saved picture');
  assert.equal(await closeTab(page), false);
});

test('a closed tab with an unsaved picture: the next visit offers it', async () => {
  const page = await openPage(web.browser, web.server.url);
  await paintAndWaitForTheCopy(page);
  assert.equal(await closeTab(page), true, 'the question before leaving');

  const next = await openPage(web.browser, web.server.url);
  try {
    const name = await expectTheRescueOffered(next);
    await waitFor(
        async () => !(await storedFiles(next, store))[name], 'the picture moved out of the store');
    assert.deepEqual(next.errors, []);
  } finally {
    await next.close();
  }
});

test('the copy kept at the close comes back when the browser had not stored it yet', async () => {
  const page = await openPage(web.browser, web.server.url);
  await paintAndWaitForTheCopy(page);
  await closeTab(page);
  // As if IndexedDB had not got the last copy while the tab closed: only
  // localStorage has it.
  const other = await web.browser.newPage();
  await other.goto(`${web.server.url}style.css`);  // the same origin, without the program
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

  const next = await openPage(web.browser, web.server.url);
  try {
    await expectTheRescueOffered(next);
    assert.equal(await next.evaluate(() => localStorage.getItem('zebo.recovery')), null);
  } finally {
    await next.close();
  }
});

test('a tab hidden or closed right after a paint keeps the picture as it stands', async () => {
  const page = await openPage(web.browser, web.server.url);
  // All but the last cell, and their recovery copy written; then the last
  // cell, within the second in which no other copy is written. The tab
  // goes out of sight as soon as the screen shows it.
  await drive(page, painting.slice(0, -1), () => {});
  await waitFor(async () => {
    const files = await storedFiles(page, store);
    return Object.keys(files).some(
        (name) => /^recovery-.*\.txt$/.test(name) && files[name].equals(allButTheLast));
  }, 'the recovery copy of all but the last cell in IndexedDB');
  await drive(page, painting.slice(-1), () => {});
  await waitForScreen(page, rgbaOf(painted), 'the last cell painted');
  const kept = await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => 'hidden'});
    document.dispatchEvent(new Event('visibilitychange'));
    return localStorage.getItem('zebo.recovery');
  });
  assert.deepEqual(Buffer.from(JSON.parse(kept).text, 'latin1'), picture);

  // Closed then, the next visit offers that picture.
  assert.equal(await closeTab(page), true, 'the question before leaving');
  const next = await openPage(web.browser, web.server.url);
  try {
    await expectTheRescueOffered(next);
    assert.deepEqual(next.errors, []);
  } finally {
    await next.close();
  }
});

test('a second tab waits until the first is closed', async () => {
  const first = await openPage(web.browser, web.server.url);
  const second = await web.browser.newPage();
  try {
    await second.goto(web.server.url);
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

test('the rescued pictures are listed newest first, as the program kept them', async () => {
  // Newest first: four kept in one second, numbered in the order kept,
  // then one of the second before. Compared as text, the names would go by
  // their digits ("10" before "2") and by the words for how they left.
  const newestFirst = [
    'picture-2025-01-04-100000-42-10-break.txt',
    'picture-2025-01-04-100000-42-2-new.txt',
    'picture-2025-01-04-100000-42-1-open.txt',
    'picture-2025-01-04-100000-42-quit.txt',
    'picture-2025-01-04-095959-42-9-signal.txt',
  ];
  // A storage of its own: the other tests' stays as it is.
  const context = await web.browser.createBrowserContext();
  try {
    // Put in the store as an earlier visit keeps what IndexedDB refused.
    const other = await context.newPage();
    await other.goto(`${web.server.url}style.css`);  // the same origin, without the program
    await other.evaluate((names) => {
      const kept = {};
      for (const name of names) kept[`/state/zebo/${name}`] = {modified: 0, text: ' 15 \r\n'};
      localStorage.setItem('zebo.unstored', JSON.stringify(kept));
    }, [3, 0, 4, 2, 1].map((i) => newestFirst[i]));
    await other.close();

    const page = await openPage(context, web.server.url);
    const listed = async () =>
        page.$$eval('#rescued-list .name', (names) => names.map((n) => n.textContent));
    await waitFor(
        async () => (await listed()).length === newestFirst.length, 'the rescued pictures listed');
    assert.deepEqual(await listed(), newestFirst);
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
  }
});
