// A long session typed into the page equals the same session in the play
// host: the start-up frame; painting in several colours, a colour taken
// with Enter, the edges, an invert, the menu past its ends, a save with a
// slip mended by Backspace, a new picture, the saved picture opened again,
// and an open of a missing file, whose report the page draws on its screen
// as the window does, then the end and "Run again". At every snap: point
// the canvas must show the play host's snapshot, pixel for pixel; the file
// the page saved must be in IndexedDB with the play host's bytes; and after
// a reload the page opens it again by its typed name.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {openPage, readScreen, storedFile, waitFor, waitForScreen} from './support/browser.mjs';
import {drawConsoleText, glyphToken} from './support/console_screen.mjs';
import {drive, repeat} from './support/keys.mjs';
import {play, rgbaOf} from './support/play_host.mjs';
import {useBrowser} from './support/use_browser.mjs';

const longSession = [
  'snap:start',
  // Paint in 15, 18 and 13.
  'Right',
  'Right',
  'Down',
  'Space',
  '+',
  '+',
  '+',
  'Down',
  'Space',
  'Right',
  'Right',
  'Space',
  '-',
  '-',
  '-',
  '-',
  '-',
  'Down',
  'Space',
  'Left',
  'Space',
  'snap:painted',
  // Take 18 from the cell at row 3, column 5, and paint with it.
  'Up',
  'Right',
  'Enter',
  'Down',
  'Down',
  'Space',
  'snap:picked',
  // Into the top and left edges, up through the three-digit colours and
  // back down, paint; Enter on a black cell keeps the colour.
  ...repeat('Up', 6),
  ...repeat('Left', 6),
  ...repeat('+', 84),
  '=',
  '-',
  '-',
  '-',
  '-',
  'Space',
  'Right',
  'Enter',
  'snap:edges',
  'm',
  'snap:inverted',
  'Down',
  'Space',
  // The menu, from NOVO: up past the first entry and down to ABRIR; down to
  // the last, past it and up to SALVAR; back to editing. The highlight
  // stops at both ends: one that wrapped round would not even pass through
  // the entry of either of those two snaps, so no screen on its way there
  // can match them.
  'Esc',
  'snap:menu',
  'Up',
  'Up',
  'Down',
  'snap:menu_past_top',
  'Down',
  'Down',
  'snap:menu_last',
  'Down',
  'Down',
  'Up',
  'snap:menu_past_bottom',
  'Esc',
  'snap:back',
  // Save (the menu kept SALVAR), with a slip mended by Backspace.
  'Esc',
  'Space',
  '"picx"',
  'Backspace',
  '".txt"',
  'snap:prompt',
  'Enter',
  'snap:saved',
  // A new picture, then the saved one opened again.
  'Esc',
  'Up',
  'Up',
  'Space',
  'snap:cleared',
  'Esc',
  'Down',
  'Space',
  '"pic.txt"',
  'Enter',
  'snap:opened',
  'Left',
  'Space',
  'snap:changed',
  'Esc',
  'Space',
  '"missing.txt"',
  'Enter',
];

const hitAnyKey = '\r\nHit any key to return to system';

let reference;

const web = useBrowser('zebo-web-session-', {
  prepare: (work) => {
    reference = play(longSession, work);
    assert.equal(
        reference.status, 0, `the play host ended with ${reference.status}: ${reference.err}`);
    assert.match(
        reference.out.toString('latin1'),
        /^\r\nFile not found in line 20 of module ZEBO {4} at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$/);
  },
});

// What the page shows at the end: the report drawn from the text cursor
// (row 24, column 1 after the failed open blanked the prompt row), with the
// key wait's line after it; the glyphs from a snapshot of the prompt.
function reportScreen() {
  const report = reference.out.toString('latin1');
  const token = glyphToken(report, hitAnyKey);
  const glyphs = play(['Esc', 'Down', 'Space', token, 'snap:glyphs'], web.work);
  return drawConsoleText(
      reference.screens.final, glyphs.screens.glyphs, token, 24, 1, report + hitAnyKey);
}

test('the page shows the play host screen at every step, and draws the report', async () => {
  const page = await openPage(web.browser, web.server.url);
  await drive(
      page, longSession, (name) => waitForScreen(page, rgbaOf(reference.screens[name]), name));
  await waitForScreen(page, rgbaOf(reportScreen()), 'the report of "File not found"');

  const saved = fs.readFileSync(path.join(web.work, 'pic.txt'));
  assert.deepEqual(await storedFile(page, 'pic.txt'), saved, 'IndexedDB holds the play host bytes');
  assert.equal(await storedFile(page, 'missing.txt'), null, 'no file for the failed open');

  // A key ends the run: the screen goes back to black, and "Run again"
  // starts a new one at the start-up frame.
  await page.keyboard.press('Space');
  await page.waitForSelector('#run-again', {visible: true});
  assert.equal((await readScreen(page)).filter((v, i) => i % 4 !== 3 && v !== 0).length, 0);
  await page.click('#run-again');
  await waitForScreen(page, rgbaOf(reference.screens.start), 'the start-up frame of the new run');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('after a reload the saved file opens again by its typed name', async () => {
  const opening = ['Esc', 'Down', 'Space', '"pic.txt"', 'Enter', 'snap:reopened'];
  const expected = play(opening, web.work);
  const page = await openPage(web.browser, web.server.url);
  await waitFor(async () => (await storedFile(page, 'pic.txt')) !== null, 'the saved file');
  await page.reload();
  await page.waitForFunction(() => window.zeboTrace.firstFrame !== null);
  await drive(page, opening, (name) => waitForScreen(page, rgbaOf(expected.screens[name]), name));
  await waitFor(
      () => page.evaluate(() => document.getElementById('status').textContent === 'pic.txt'),
      'the status line to name the file it opened');
  assert.match(await page.title(), /pic\.txt/);
  assert.deepEqual(page.errors, []);
  await page.close();
});
