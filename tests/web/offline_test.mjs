// The page offline: once it has been loaded, it starts again with the web
// server gone. A new version of the page installs beside the running one
// and takes over only when no tab runs the old one any more.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {launchBrowser, openPage, waitFor, waitForFirstFrame, waitForScreen} from './support/browser.mjs';
import {play, rgbaOf} from './support/play_host.mjs';
import {servePage} from './support/server.mjs';

let browser;
let work;
let copy;

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'zebo-web-offline-'));
  // A copy of the page, so that the test can make a new version of it.
  copy = path.join(work, 'page');
  fs.cpSync(process.env.ZEBO_PAGE_DIR, copy, {recursive: true});
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  fs.rmSync(work, {recursive: true, force: true});
});

// The page's worker has installed and taken over.
const workerReady = (page) => page.evaluate(async () => {
  const registration = await navigator.serviceWorker.ready;
  await new Promise((resolve) => {
    const check = () =>
        (registration.active.state === 'activated' ? resolve() : setTimeout(check, 20));
    check();
  });
  return registration.active.state;
});

test('the page starts again without its web server', async () => {
  const start = play(['snap:start'], work).screens.start;
  const server = await servePage(copy);
  const page = await openPage(browser, server.url);
  assert.equal(await workerReady(page), 'activated');
  // Every file the page is made of is in the cache (its worker aside),
  // whatever the page uses of them on this visit.
  const cached = await page.evaluate(async () => {
    const names = (await caches.keys()).filter((name) => name.startsWith('zebo-'));
    const cache = await caches.open(names[0]);
    return (await cache.keys()).map((request) => new URL(request.url).pathname.slice(1));
  });
  const files = fs.readdirSync(copy).filter((name) => name !== 'sw.js');
  assert.deepEqual(cached.filter((name) => name !== '').sort(), files.sort());
  await server.stop();
  await page.reload();
  await waitForFirstFrame(page);
  await waitForScreen(page, rgbaOf(start), 'the start-up frame, offline');
  assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a new version waits until no tab runs the old one', async () => {
  const server = await servePage(copy);
  const page = await openPage(browser, server.url);
  assert.equal(await workerReady(page), 'activated');
  await page.reload();
  await waitForFirstFrame(page);
  const version = () => page.evaluate(
      () => caches.keys().then((names) => names.filter((name) => name.startsWith('zebo-')).sort()));
  const before = await version();
  assert.equal(before.length, 1);

  // A new version of the page on the server.
  const worker = path.join(copy, 'sw.js');
  fs.writeFileSync(
      worker,
      fs.readFileSync(worker, 'utf8')
          .replace(/const version = '[^']*'/, 'const version = \'zebo-later\''));
  // The browser looks for a new version by itself soon after each visit,
  // and an update asked for while such a look runs is taken into it: when
  // that look read the worker before it changed, neither finds the new
  // version. So the update is asked for again until one does.
  await waitFor(
      () => page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        if (!registration.installing && !registration.waiting) await registration.update();
        return registration.installing !== null || registration.waiting !== null;
      }),
      'the browser to find the new version');
  const state = await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await new Promise((resolve) => {
      const check = () =>
          (registration.waiting && registration.waiting.state === 'installed' ?
               resolve() :
               setTimeout(check, 20));
      check();
    });
    return {
      stillTheOld: navigator.serviceWorker.controller === registration.active,
      caches: (await caches.keys()).sort(),
    };
  });
  assert.equal(state.stillTheOld, true, 'the running page keeps the version it started with');
  assert.deepEqual(
      state.caches, [...before, 'zebo-later'].sort(), 'the new version is ready beside it');

  // With the last tab of the old version gone, the new version takes over
  // by itself. The browser may count the closed tab as the old version's
  // for a moment yet (while its last requests end), and a visit in that
  // moment would be a tab of the old version again, which keeps the new one
  // waiting: so the takeover is watched from a tab that no worker serves,
  // and only then is the page visited.
  await page.close();
  const watcher = await browser.newPage();
  await watcher.setBypassServiceWorker(true);
  // One of the page's files, shown as a document of the page's origin.
  await watcher.goto(`${server.url}style.css`);
  assert.equal(await watcher.evaluate(() => navigator.serviceWorker.controller), null);
  await waitFor(
      () => watcher.evaluate(
          () => navigator.serviceWorker.getRegistration().then(
              (registration) => !registration.waiting && registration.active !== null &&
                  registration.active.state === 'activated')),
      'the new version to take over');
  assert.deepEqual(
      await watcher.evaluate(() => caches.keys()), ['zebo-later'], 'the old version is gone');
  await watcher.close();
  // The next visit runs the new version.
  const next = await openPage(browser, server.url);
  assert.deepEqual(
      await next.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        return {
          controlled: navigator.serviceWorker.controller !== null,
          waiting: registration.waiting !== null,
          caches: await caches.keys(),
        };
      }),
      {controlled: true, waiting: false, caches: ['zebo-later']});
  assert.deepEqual(next.errors, []);
  await next.close();
  await server.stop();
});
