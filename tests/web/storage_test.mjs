// The browser's storage over its quota (Chromium's quota for the page's
// origin set to 4 KB): every write to IndexedDB ends and the program goes
// on; a save the browser did not keep says so in the status line and the
// title, and the file is kept in localStorage instead, from which the next
// visit puts it back, so that it opens by its name and IndexedDB gets it
// once it has room.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {openPage, statusText, storedFile, waitFor, waitForScreen} from './support/browser.mjs';
import {drive} from './support/keys.mjs';
import {play, rgbaOf} from './support/play_host.mjs';
import {useBrowser} from './support/use_browser.mjs';

const session = [
  'Right',
  'Space',
  '+',
  'Down',
  'Space',
  'snap:painted',
  'Esc',
  'Down',
  'Down',
  'Space',
  '"q.txt"',
  'Enter',
  'snap:saved',
  'Right',
  'Space',
  'snap:after',
];
const opening = ['Esc', 'Down', 'Space', '"q.txt"', 'Enter', 'snap:opened'];

let reference;
let saved;
let opened;

const web = useBrowser('zebo-web-storage-', {
  prepare: (work) => {
    reference = play(session, work);
    saved = fs.readFileSync(path.join(work, 'q.txt'));
    opened = play(opening, work).screens.opened;
  },
});

test(
    'over quota a save says it was not kept, the program goes on, the file comes back',
    async () => {
      const page = await openPage(web.browser, web.server.url);
      const devtools = await page.createCDPSession();
      const origin = new URL(web.server.url).origin;
      await devtools.send('Storage.overrideQuotaForOrigin', {origin, quotaSize: 4096});

      // Every screen comes, also after the writes the browser refused.
      await drive(
          page, session, (name) => waitForScreen(page, rgbaOf(reference.screens[name]), name));
      await waitFor(
          async () => /did not keep q\.txt/.test(await statusText(page)),
          'the status line to say that q.txt was not kept');
      assert.match(await page.title(), /not kept by the browser/);
      assert.equal(await storedFile(page, 'q.txt'), null, 'IndexedDB took q.txt over its quota');
      const kept = JSON.parse(await page.evaluate(() => localStorage.getItem('zebo.unstored')));
      assert.deepEqual(Buffer.from(kept['/zebo/q.txt'].text, 'latin1'), saved);

      // Room again, and a new visit: q.txt is back in the folder, opens by
      // its name, and IndexedDB has it.
      await devtools.send('Storage.overrideQuotaForOrigin', {origin});
      await page.close();
      const next = await openPage(web.browser, web.server.url);
      await waitFor(
          async () =>
              (await next.$$eval('#file-list .name', (names) => names.map((n) => n.textContent)))
                  .includes('q.txt'),
          'q.txt in the files panel');
      await next.focus('#screen');
      await drive(
          next, opening, () => waitForScreen(next, rgbaOf(opened), 'q.txt opened by its name'));
      await waitFor(
          async () => (await storedFile(next, 'q.txt')) !== null, 'q.txt in IndexedDB at last');
      assert.deepEqual(await storedFile(next, 'q.txt'), saved);
      await waitFor(
          () => next.evaluate(() => localStorage.getItem('zebo.unstored') === null),
          'localStorage to let q.txt go');
      assert.deepEqual(next.errors, []);
      await next.close();
    });
