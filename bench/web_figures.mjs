// The web page's figures, in Debian's headless Chromium on loopback:
//   page load to the first frame drawn on the canvas (the first visit of a
//     fresh profile, and the median of ten later loads, which come from the
//     page's offline cache);
//   the first visit against its floor: the first frame of a fresh profile's
//     first visit to the page and to a page with one 320 x 200 canvas drawn
//     from JavaScript (bench/one_canvas.html), each served the same way, by
//     turns over seven rounds, as a ratio of their medians;
//   key event to drawn frame: each key's KeyboardEvent time to the end of
//     the draw of its frame, for 400 edit-mode keys that each change the
//     screen (Right, +, Left, -), far enough apart that each frame is done
//     before the next key;
//   the WebAssembly file's size, gzipped at level 9 as a web server would;
//   edit-mode keys a second: 200,000 key words queued at
//     once (the same four), until the program waits for a key again;
//   pointer press to drawn frame: each press's PointerEvent time to the end
//     of the draw of its frame, for 200 presses of the mouse's left button
//     on two cells by turns (each moves the cursor, the first of each also
//     paints), far enough apart that each frame is done before the next;
//   a 20-cell drag: a press on the first cell of an empty row and one move
//     to its last, in one go, to the draw of the frame with all 20 cells
//     painted (the program paints one cell at a time), for each of the 20
//     rows.
// The page runs with ?trace, which records those times (trace.js).
//
// Usage: node bench/web_figures.mjs PAGE_DIR TEST_DIR
//   PAGE_DIR  the built page (<web build>/web)
//   TEST_DIR  the page's tests as set up to run (<web build>/tests/web/run),
//             whose puppeteer-core and support files this uses
// The figures go to standard output, one line each:
//   web_first_frame_ms first=F median=M loads=N
//   web_first_visit_ms page=P canvas=C ratio=R rounds=N
//   web_key_to_frame_ms median=M p99=P keys=N
//   web_wasm_bytes gzip=G raw=R
//   web_keys_per_second value=K keys=N
//   web_pointer_to_frame_ms median=M p99=P presses=N
//   web_drag_20_cells_ms median=M max=X drags=N
import fs from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';
import zlib from 'node:zlib';

const [pageDir, testDir] = process.argv.slice(2);
if (!pageDir || !testDir) {
  console.error('usage: node bench/web_figures.mjs PAGE_DIR TEST_DIR');
  process.exit(2);
}
const support = (name) => import(pathToFileURL(path.join(testDir, 'support', name)).href);
const {launchBrowser, openPage} = await support('browser.mjs');
const {servePage} = await support('server.mjs');

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile =
    (values, p) => [...values].sort((a, b) => a - b)[Math.ceil((p / 100) * values.length) - 1];
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const wasm = fs.readFileSync(path.join(pageDir, 'zebo.wasm'));
console.log(`web_wasm_bytes gzip=${zlib.gzipSync(wasm, {level: 9}).length} raw=${wasm.length}`);

// The first visits, each in a profile of its own, by turns.
{
  const canvasServer = await servePage(path.dirname(new URL(import.meta.url).pathname));
  const pageServer = await servePage(pageDir);
  const firstFrame = async (url, read) => {
    const fresh = await launchBrowser();
    try {
      const tab = await fresh.newPage();
      await tab.goto(url);
      await tab.waitForFunction(read);
      return await tab.evaluate(read);
    } finally {
      await fresh.close();
    }
  };
  const pages = [];
  const canvases = [];
  for (let round = 0; round < 7; round++) {
    canvases.push(await firstFrame(`${canvasServer.url}one_canvas.html`, () => window.firstFrame));
    pages.push(await firstFrame(`${pageServer.url}?trace`, () => window.zeboTrace?.firstFrame));
  }
  console.log(`web_first_visit_ms page=${median(pages).toFixed(1)} canvas=${
      median(canvases).toFixed(
          1)} ratio=${(median(pages) / median(canvases)).toFixed(2)} rounds=${pages.length}`);
  await canvasServer.stop();
  await pageServer.stop();
}

const server = await servePage(pageDir);
const browser = await launchBrowser();
try {
  const page = await openPage(browser, server.url, {trace: true});
  const firstVisit = await page.evaluate(() => window.zeboTrace.firstFrame);
  const loads = [];
  for (let i = 0; i < 10; i++) {
    await page.reload();
    await page.waitForFunction(() => window.zeboTrace.firstFrame !== null);
    loads.push(await page.evaluate(() => window.zeboTrace.firstFrame));
  }
  console.log(`web_first_frame_ms first=${firstVisit.toFixed(1)} median=${
      median(loads).toFixed(1)} loads=${loads.length}`);

  await page.focus('#screen');
  await page.evaluate(() => {
    window.zeboTrace.keyToFrame.length = 0;
  });
  const keys = ['ArrowRight', '+', 'ArrowLeft', '-'];
  for (let i = 0; i < 400; i++) {
    await page.keyboard.press(keys[i % 4]);
    await pause(15);
  }
  await pause(100);
  const latencies = await page.evaluate(() => window.zeboTrace.keyToFrame);
  console.log(`web_key_to_frame_ms median=${median(latencies).toFixed(3)} p99=${
      percentile(latencies, 99).toFixed(3)} keys=${latencies.length}`);

  const count = 200000;
  const rates = [];
  for (let run = 0; run < 3; run++) {
    rates.push(await page.evaluate(async (count) => {
      const pattern = [224 | (77 << 8), 43 | (13 << 8), 224 | (75 << 8), 45 | (12 << 8)];
      const words = Array.from({length: count}, (_, i) => pattern[i % 4]);
      const done = window.zeboTrace.bench.idle();
      const start = performance.now();
      window.zeboTrace.bench.queueKeyWords(words);
      await done;
      return count / ((performance.now() - start) / 1000);
    }, count));
  }
  console.log(`web_keys_per_second value=${Math.round(median(rates))} keys=${count}`);

  // The pointer, on the empty picture of a new run.
  await page.reload();
  await page.waitForFunction(() => window.zeboTrace.firstFrame !== null);
  const box = await page.$eval('#screen', (canvas) => canvas.getBoundingClientRect().toJSON());
  // The page point of grid cell (row, column): x 8(C + 8), y 8(R + 1).
  const cellAt = (row, column) => ({
    x: box.left + ((8 * (column + 8) + 4) * box.width) / 320,
    y: box.top + ((8 * (row + 1) + 4) * box.height) / 200,
  });

  const drags = await page.evaluate(async (rows) => {
    const canvas = document.getElementById('screen');
    const times = [];
    for (const [first, last] of rows) {
      const event = (type, point, buttons) => canvas.dispatchEvent(new PointerEvent(type, {
        pointerId: 1,
        pointerType: 'mouse',
        isPrimary: true,
        button: type === 'pointermove' ? -1 : 0,
        buttons,
        clientX: point.x,
        clientY: point.y,
        bubbles: true,
        cancelable: true,
      }));
      const done = window.zeboTrace.bench.idle();
      const start = performance.now();
      event('pointerdown', first, 1);
      event('pointermove', last, 1);
      event('pointerup', last, 0);
      await done;
      times.push(window.zeboTrace.lastFrame - start);
    }
    return times;
  }, Array.from({length: 20}, (_, i) => [cellAt(i + 1, 1), cellAt(i + 1, 20)]));
  console.log(`web_drag_20_cells_ms median=${median(drags).toFixed(2)} max=${
      Math.max(...drags).toFixed(2)} drags=${drags.length}`);

  await page.evaluate(() => {
    window.zeboTrace.pointerToFrame.length = 0;
  });
  for (let i = 0; i < 200; i++) {
    const point = cellAt(10, i % 2 ? 15 : 5);
    await page.mouse.click(point.x, point.y);
    await pause(15);
  }
  await pause(100);
  const presses = await page.evaluate(() => window.zeboTrace.pointerToFrame);
  console.log(`web_pointer_to_frame_ms median=${median(presses).toFixed(3)} p99=${
      percentile(presses, 99).toFixed(3)} presses=${presses.length}`);
} finally {
  await browser.close();
  await server.stop();
}
