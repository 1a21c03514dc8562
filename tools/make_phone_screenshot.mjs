// Makes docs/phone.png, the README's picture of the page on a phone: the
// built page in the headless Chromium at 390 x 844 (two device pixels to a
// CSS pixel, a touch screen), a face painted with taps on the strip and the
// cells as a finger would, and the page as the phone shows it.
//
// Usage: node tools/make_phone_screenshot.mjs PAGE_DIR TEST_DIR OUT.png
//   PAGE_DIR  the built page (<web build>/web)
//   TEST_DIR  the page's tests as set up to run (<web build>/tests/web/run),
//             whose puppeteer-core and support files this uses
import path from 'node:path';
import {pathToFileURL} from 'node:url';

const [pageDir, testDir, out] = process.argv.slice(2);
if (!pageDir || !testDir || !out) {
  console.error('usage: node tools/make_phone_screenshot.mjs PAGE_DIR TEST_DIR OUT.png');
  process.exit(2);
}
const support = (name) => import(pathToFileURL(path.join(testDir, 'support', name)).href);
const {launchBrowser} = await support('browser.mjs');
const {servePage} = await support('server.mjs');

// One letter a cell; '.' stays 0. The letters name palette colours (the
// face of docs/screen.png).
const art = [
  '....................', '.......YYYYYY.......', '.....YYYYYYYYYY.....', '....YYYYYYYYYYYY....',
  '...YYYYYYYYYYYYYY...', '...YYYKKYYYYKKYYY...', '..YYYYKKYYYYKKYYYY..', '..YYYYYYYYYYYYYYYY..',
  '..YYYYYYYYYYYYYYYY..', '..YYRYYYYYYYYYYRYY..', '..YYYRYYYYYYYYRYYY..', '...YYYRRYYYYRRYYY...',
  '...YYYYYRRRRYYYYY...', '....YYYYYYYYYYYY....', '.....YYYYYYYYYY.....', '.......YYYYYY.......',
  '....................', '.GGGG.BBBB.CCCC.MMMM', '.GGGG.BBBB.CCCC.MMMM', '....................',
];
const colours = {
  Y: 44,
  K: 16,
  R: 40,
  G: 48,
  B: 32,
  C: 52,
  M: 36
};

// The taps, at screen pixels: the strip's colour, then its cells (grid
// cell (R, C) is x 8(C + 8), y 8(R + 1)); last the face's colour again and
// a tap on one of its cells, for the cursor.
const taps = [];
for (const [letter, colour] of Object.entries(colours)) {
  taps.push([colour, 2]);
  art.forEach((line, r) => [...line].forEach((cell, c) => {
    if (cell === letter) taps.push([8 * (c + 9) + 4, 8 * (r + 2) + 4]);
  }));
}
taps.push([colours.Y, 2], [8 * 18 + 4, 8 * 9 + 4]);

const server = await servePage(pageDir);
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.setViewport(
      {width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
  await page.goto(`${server.url}?trace`);
  await page.waitForFunction(() => window.zeboTrace.firstFrame !== null);
  await page.evaluate(async (taps) => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    const done = window.zeboTrace.bench.idle();
    taps.forEach(([x, y], i) => {
      const point = {
        clientX: box.left + ((x + 0.5) * box.width) / 320,
        clientY: box.top + ((y + 0.5) * box.height) / 200,
      };
      for (const type of ['pointerdown', 'pointerup']) {
        canvas.dispatchEvent(new PointerEvent(type, {
          pointerId: i + 1,
          pointerType: 'touch',
          isPrimary: true,
          button: 0,
          buttons: type === 'pointerdown' ? 1 : 0,
          bubbles: true,
          cancelable: true,
          ...point,
        }));
      }
    });
    await done;
  }, taps);
  await page.screenshot({path: out});
} finally {
  await browser.close();
  await server.stop();
}
