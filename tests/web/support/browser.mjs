// Debian's Chromium, headless, with a profile of its own, driven through
// puppeteer-core; and the page's screen and storage as a test reads them.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const chromium = process.env.ZEBO_CHROMIUM || '/usr/bin/chromium';

export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zebo-chromium-'));
  const args = [
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    // Containers often give /dev/shm too little room for Chromium.
    '--disable-dev-shm-usage',
    `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: chromium, headless: true, args});
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}

// A tab on the page, its errors reported, waiting until the program has
// drawn its first frame.
export async function openPage(browser, url, {trace = false} = {}) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.goto(trace ? `${url}?trace` : url);
  await waitForFirstFrame(page);
  return page;
}

export async function waitForFirstFrame(page) {
  await page.waitForFunction(() => window.zeboTrace && window.zeboTrace.firstFrame !== null, {
    timeout: 20000,
  });
}

// The canvas's own 320 x 200 pixels, RGBA.
export async function readScreen(page) {
  const pixels = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, 320, 200).data;
    let text = '';
    for (let i = 0; i < data.length; i += 8192) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
    }
    return btoa(text);
  });
  return Buffer.from(pixels, 'base64');
}

// How two RGBA screens differ, for a failure message; empty when equal.
export function screenDifference(shown, expected) {
  let count = 0;
  let first = null;
  for (let i = 0; i < expected.length; i += 4) {
    if (shown.readUInt32LE(i) !== expected.readUInt32LE(i)) {
      count++;
      if (first === null) first = i / 4;
    }
  }
  if (count === 0) return '';
  return `${count} pixels differ, the first at x ${first % 320}, y ${Math.floor(first / 320)}`;
}

// Waits until the canvas shows the screen; throws with the last difference
// when it never does.
export async function waitForScreen(page, expected, what, timeout_ms = 10000) {
  const until = Date.now() + timeout_ms;
  let difference = '';
  for (;;) {
    difference = screenDifference(await readScreen(page), expected);
    if (!difference) return;
    if (Date.now() > until) break;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  throw new Error(`the page never showed ${what}: ${difference}`);
}

// A file of the program's folder as IndexedDB holds it (the database is the
// folder's mount point, as Emscripten's IDBFS names it), or null.
export async function storedFile(page, name) {
  const bytes = await page.evaluate(
      (name) => new Promise((resolve, reject) => {
        const opening = indexedDB.open('/zebo');
        opening.onerror = () => reject(opening.error);
        opening.onsuccess = () => {
          const database = opening.result;
          const reading =
              database.transaction('FILE_DATA').objectStore('FILE_DATA').get(`/zebo/${name}`);
          reading.onerror = () => reject(reading.error);
          reading.onsuccess = () => {
            database.close();
            const entry = reading.result;
            resolve(entry && entry.contents ? Array.from(entry.contents) : null);
          };
        };
      }),
      name);
  return bytes === null ? null : Buffer.from(bytes);
}

export async function waitFor(condition, what, timeout_ms = 10000) {
  const until = Date.now() + timeout_ms;
  while (!(await condition())) {
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}
