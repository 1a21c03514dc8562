// Ctrl+Break in the page: in edit mode it ends the run with "*Break*" drawn
// on the screen as the window draws it; during the read of a file that
// never ends it ends the read, from the keyboard (Ctrl+Pause or Ctrl+Scroll
// Lock) or the Break button, and the tab answers all the while.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {openPage, waitFor, waitForScreen} from './support/browser.mjs';
import {drawConsoleText, glyphToken} from './support/console_screen.mjs';
import {drive, pressToken} from './support/keys.mjs';
import {play, rgbaOf} from './support/play_host.mjs';
import {useBrowser} from './support/use_browser.mjs';

const breakText = '*Break*\r\nHit any key to return to system';
// The page's file that never ends is /dev/blanks, typed from the folder
// the program starts in (/zebo). The play host reads the same name from a
// folder of its own, where it names a file of blanks long enough that the
// read is still going when the break comes.
const endlessName = '../dev/blanks';
const blanksSize = 8 * 1024 * 1024;

let glyphs;
let token;
let referenceFolder;

const web = useBrowser('zebo-web-break-', {
  prepare: (work) => {
    referenceFolder = path.join(work, 'reference', 'zebo');
    fs.mkdirSync(referenceFolder, {recursive: true});
    fs.mkdirSync(path.join(work, 'reference', 'dev'));
    fs.writeFileSync(path.join(work, 'reference', 'dev', 'blanks'), Buffer.alloc(blanksSize, 0x20));
    token = glyphToken(breakText);
    glyphs = play(['Esc', 'Down', 'Space', token, 'snap:glyphs'], work).screens.glyphs;
  },
});

test('Ctrl+Break in edit mode draws "*Break*" and waits for a key', async () => {
  // After the refresh of edit mode the text cursor stands on the row below
  // the cursor's "#" (cursor row 2: text row 4, so row 5), column 1.
  const keys = ['Right', 'Down', 'Space', '+', 'snap:before', 'Ctrl+Break'];
  const reference = play(keys, web.work);
  assert.equal(reference.out.toString('latin1'), '*Break*');
  const expected = drawConsoleText(reference.screens.final, glyphs, token, 5, 1, breakText);

  const page = await openPage(web.browser, web.server.url);
  await drive(page, keys, (name) => waitForScreen(page, rgbaOf(reference.screens[name]), name));
  await waitForScreen(page, rgbaOf(expected), '"*Break*" and the key wait');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#run-again', {visible: true});
  assert.deepEqual(page.errors, []);
  await page.close();
});

// How many blocks the program has read of the page's file that never ends.
function blocksRead(page) {
  return page.evaluate(() => window.endless.blocks);
}

// Waits until the program has read more than `since` blocks; gives the
// count then.
async function readsPast(page, since, what) {
  let count = since;
  await waitFor(async () => (count = await blocksRead(page)) > since, what);
  return count;
}

test('a break ends a read that never ends, and the tab answers meanwhile', async () => {
  const opening = ['Esc', 'Down', 'Space', `"${endlessName}"`, 'Enter'];
  // The play host breaks 2000 checks into the read: the open has cleared
  // the screen and painted nothing yet, and the text cursor is back at row
  // 1, column 1, where "*Break*" goes.
  const reference = play([...opening, 'Ctrl+Break:2000'], referenceFolder);
  assert.equal(reference.out.toString('latin1'), '*Break*', reference.err);
  const expected = rgbaOf(drawConsoleText(reference.screens.final, glyphs, token, 1, 1, breakText));

  const page = await openPage(web.browser, web.server.url, {trace: true});
  await page.evaluate((name) => {
    window.endless = window.zeboTrace.bench.endlessFile(name);
  }, path.posix.join('/zebo', endlessName));

  // Where the Break button is, found before the read begins: a click then
  // is one mouse event, with no round trips to the page in between.
  const button = await (await page.$('#break')).boundingBox();
  for (const [how, breakIt] of [
           ['Ctrl+Pause', () => pressToken(page, 'Ctrl+Break')],
           ['Ctrl+Scroll Lock', () => pressToken(page, 'Ctrl+ScrollLock')],
           [
             'the Break button',
             () => page.mouse.click(button.x + button.width / 2, button.y + button.height / 2)
           ],
  ]) {
    await page.focus('#screen');
    const before = await blocksRead(page);
    for (const key of opening) await pressToken(page, key);
    // The read has begun; and each look at the count is a task that the
    // tab runs while the program reads, so a later look that finds more
    // blocks read shows the tab answering in the middle of the read.
    const begun = await readsPast(page, before, `the read to begin before ${how}`);
    await readsPast(page, begun, `the read to go on while the tab answers, before ${how}`);
    await breakIt();
    await waitForScreen(page, expected, `"*Break*" on the cleared screen after ${how}`);
    await page.keyboard.press('Enter');
    await page.waitForSelector('#run-again', {visible: true});
    await page.click('#run-again');
    await page.waitForSelector('#run-again', {hidden: true});
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});
