// Ctrl+Break in the page: in edit mode it ends the run with "*Break*" drawn
// on the screen as the window draws it; during the long read of a big
// uploaded file it ends the read, from the keyboard (Ctrl+Pause or
// Ctrl+Scroll Lock) or the Break button, and the tab answers all the while.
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
// Blanks only: the open reads all of it looking for the first number.
// About half a second of reading in the page on the machine this was
// written on; the break comes at the first turn the program gives the
// browser, 50 ms into the read.
const bigSize = 96 * 1024 * 1024;

let glyphs;
let token;

const web = useBrowser('zebo-web-break-', {
  prepare: (work) => {
    fs.writeFileSync(path.join(work, 'big.txt'), Buffer.alloc(bigSize, 0x20));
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

test(
    'a break ends the long read of a big uploaded file, and the tab answers meanwhile',
    async () => {
      const opening = ['Esc', 'Down', 'Space', '"big.txt"', 'Enter'];
      // The play host breaks 2000 checks into the read: the open has cleared
      // the screen and painted nothing yet, and the text cursor is back at row
      // 1, column 1, where "*Break*" goes.
      const reference = play([...opening, 'Ctrl+Break:2000'], web.work);
      assert.equal(reference.out.toString('latin1'), '*Break*');
      const expected =
          rgbaOf(drawConsoleText(reference.screens.final, glyphs, token, 1, 1, breakText));

      const page = await openPage(web.browser, web.server.url);
      const upload = await page.$('#upload');
      await upload.uploadFile(path.join(web.work, 'big.txt'));
      await waitFor(
          () => page.evaluate(
              () => document.getElementById('status').textContent.startsWith('Uploaded big.txt')),
          'the upload', 60000);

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
        // The longest time between two ticks of a 10 ms timer, while reading.
        await page.evaluate(() => {
          window.longestGap = 0;
          let last = performance.now();
          window.ticker = setInterval(() => {
            const now = performance.now();
            window.longestGap = Math.max(window.longestGap, now - last);
            last = now;
          }, 10);
        });
        for (const key of opening) await pressToken(page, key);
        await breakIt();
        await waitForScreen(page, expected, `"*Break*" on the cleared screen after ${how}`);
        const longestGap = await page.evaluate(() => {
          clearInterval(window.ticker);
          return window.longestGap;
        });
        assert.ok(longestGap < 1000, `the tab was held up for ${longestGap} ms`);
        await page.keyboard.press('Enter');
        await page.waitForSelector('#run-again', {visible: true});
        await page.click('#run-again');
        await page.waitForSelector('#run-again', {hidden: true});
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    });
