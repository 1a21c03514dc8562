// Debian's Chromium, headless, with a profile of its own, driven through
// puppeteer-core; and the page's screen and storage as a test reads them.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const chromium = process.env.ZEBO_CHROMIUM || '/usr/bin/chromium';

// How long a wait for an event may take before the test fails: only a
// page that never gets there runs into it, and a loaded machine of two
// cores may take many times as long as a fast one.
export const patience_ms = 60000;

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
  const browser = await puppeteer.launch(
      {executablePath: chromium, headless: true, args, timeout: patience_ms});
  // Every tab's own waits (navigation, selectors, functions) as patient.
  const newPage = browser.newPage.bind(browser);
  browser.newPage = async (...options) => {
    const page = await newPage(...options);
    page.setDefaultTimeout(patience_ms);
    return page;
  };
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
    timeout: patience_ms,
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
export async function waitForScreen(page, expected, what, timeout_ms = patience_ms) {
  let difference = '';
  await waitFor(async () => {
    difference = screenDifference(await readScreen(page), expected);
    return !difference;
  }, what, timeout_ms, () => `the page never showed ${what}: ${difference}`);
}

// The files in a folder of the page's file system as IndexedDB holds them,
// by their names in the folder: each mount point (the folder's first
// component) is a database of its own, as Emscripten's IDBFS names it.
export async function storedFiles(page, folder) {
  const files = await page.evaluate(
      (folder) => new Promise((resolve, reject) => {
        const opening = indexedDB.open(`/${folder.split('/')[1]}`);
        opening.onerror = () => reject(opening.error);
        opening.onsuccess = () => {
          const database = opening.result;
          const files = {};
          const inFolder = `${folder}/`;
          const cursor = database.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
          cursor.onerror = () => reject(cursor.error);
          cursor.onsuccess = () => {
            const entry = cursor.result;
            if (!entry) {
              database.close();
              resolve(files);
              return;
            }
            const name = entry.key.slice(inFolder.length);
            if (entry.key.startsWith(inFolder) && !name.includes('/') && entry.value.contents) {
              files[name] = Array.from(entry.value.contents);
            }
            entry.continue();
          };
        };
      }),
      folder);
  return Object.fromEntries(
      Object.entries(files).map(([name, bytes]) => [name, Buffer.from(bytes)]));
}

// The page's status line as it reads now.
export function statusText(page) {
  return page.$eval('#status', (line) => line.textContent);
}

// The names the files panel lists for the program's folder, in its order.
export function listedFiles(page) {
  return page.$$eval('#file-list .name', (names) => names.map((name) => name.textContent));
}

// Clicks the button with that text in the files panel's row for a file,
// found and clicked in one go: the panel is drawn anew whenever the folder
// changes.
export async function clickFileButton(page, name, text) {
  const clicked = await page.evaluate((name, text) => {
    for (const item of document.querySelectorAll('#file-list li')) {
      if (item.querySelector('.name').textContent !== name) continue;
      for (const button of item.querySelectorAll('button')) {
        if (button.textContent === text) {
          button.click();
          return true;
        }
      }
    }
    return false;
  }, name, text);
  assert.ok(clicked, `no ${text} button for ${name.slice(0, 60)} in the files panel`);
}

// A file of the program's folder as IndexedDB holds it, or null.
export async function storedFile(page, name) {
  return (await storedFiles(page, '/zebo'))[name] ?? null;
}

// Waits until the condition holds; throws the failure's message (a timeout
// for what was awaited, unless given) when it never does.
export async function waitFor(
    condition, what, timeout_ms = patience_ms, failure = () => `timed out waiting for ${what}`) {
  const until = Date.now() + timeout_ms;
  while (!(await condition())) {
    if (Date.now() > until) throw new Error(failure());
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}
