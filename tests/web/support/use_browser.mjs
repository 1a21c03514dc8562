// What the page's tests share around them: a scratch folder, the built page
// served from 127.0.0.1, Chromium, and with openPage a tab on the page; all
// of it made before the file's tests and gone after them.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before} from 'node:test';

import {launchBrowser, openPage as openTab} from './browser.mjs';
import {servePage} from './server.mjs';

// Gives {work, server, browser, page}, filled in by the time the tests (and
// the before hooks set up after this call) run. prepare(work) runs before
// the page is served, for what the tests need made first.
export function useBrowser(prefix, {openPage = false, prepare} = {}) {
  const setup = {};
  before(async () => {
    setup.work = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
    if (prepare) await prepare(setup.work);
    setup.server = await servePage(process.env.ZEBO_PAGE_DIR);
    setup.browser = await launchBrowser();
    if (openPage) setup.page = await openTab(setup.browser, setup.server.url);
  });
  after(async () => {
    await setup.browser?.close();
    await setup.server?.stop();
    if (setup.work) fs.rmSync(setup.work, {recursive: true, force: true});
  });
  return setup;
}
