// The page around the screen: the canvas keeps its 320 x 200 backing store
// and is shown at the largest whole scale that fits, 1:1 or 4:3; it has the
// keyboard focus at start and again on a click; keys the program takes stay
// in the page (F5 does not reload, Backspace does not go back, Tab does not
// move the focus); the Screenshot button downloads a PNG of the screen.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {readScreen, waitFor, waitForScreen} from './support/browser.mjs';
import {drive} from './support/keys.mjs';
import {play, rgbaOf} from './support/play_host.mjs';
import {useBrowser} from './support/use_browser.mjs';

const web = useBrowser('zebo-web-page-', {openPage: true});

async function geometry() {
  return web.page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const box = document.getElementById('display').getBoundingClientRect();
    const shown = canvas.getBoundingClientRect();
    return {
      backing: [canvas.width, canvas.height],
      area: [box.width, box.height],
      shown: [shown.width, shown.height],
      rendering: getComputedStyle(canvas).imageRendering,
    };
  });
}

test('the screen is shown at the largest whole scale that fits, 1:1 or 4:3', async () => {
  for (const [width, height] of [[1000, 700], [1700, 1100], [500, 900], ]) {
    await web.page.setViewport({width, height, deviceScaleFactor: 1});
    for (const rows of [200, 240]) {
      const tall = await web.page.$eval('#tall', (box) => box.checked);
      if (tall !== (rows === 240)) await web.page.click('#tall');
      await waitFor(async () => {
        const g = await geometry();
        const scale = Math.max(1, Math.floor(Math.min(g.area[0] / 320, g.area[1] / rows)));
        return g.shown[0] === 320 * scale && g.shown[1] === rows * scale;
      }, `the whole scale in ${width} x ${height} with ${rows} rows`);
      const g = await geometry();
      assert.deepEqual(g.backing, [320, 200]);
      assert.equal(g.rendering, 'pixelated');
    }
  }
  // The choice of aspect is kept for the next visit.
  await web.page.reload();
  await web.page.waitForFunction(() => window.zeboTrace.firstFrame !== null);
  assert.equal(await web.page.$eval('#tall', (box) => box.checked), true);
  await web.page.click('#tall');
});

test('the screen has the focus at start and after a click on it', async () => {
  const focused = () =>
      web.page.evaluate(() => document.activeElement && document.activeElement.id);
  await web.page.reload();
  await web.page.waitForFunction(() => window.zeboTrace.firstFrame !== null);
  assert.equal(await focused(), 'screen');
  await web.page.focus('#fullscreen');
  assert.equal(await focused(), 'fullscreen');
  // A click where it types nothing (the pointer paints on the picture's
  // cells): the bottom right corner, outside every area.
  const box = await (await web.page.$('#screen')).boundingBox();
  await web.page.mouse.click(box.x + box.width - 2, box.y + box.height - 2);
  assert.equal(await focused(), 'screen');
});

test('keys the program takes stay in the page', async () => {
  const keys = ['Right', 'F5', 'Backspace', 'Tab', 'F1', 'Down', 'Space', 'snap:after'];
  const expected = play(keys, web.work);
  await web.page.evaluate(() => {
    window.stayed = true;
  });
  await web.page.focus('#screen');
  await drive(
      web.page, keys, (name) => waitForScreen(web.page, rgbaOf(expected.screens[name]), name));
  assert.equal(
      await web.page.evaluate(() => window.stayed), true, 'the page was not left or reloaded');
  assert.equal(await web.page.evaluate(() => document.activeElement.id), 'screen');
});

test('the Screenshot button downloads a PNG of the screen', async () => {
  const downloads = fs.mkdtempSync(path.join(web.work, 'downloads-'));
  const session = await web.page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  const screen = await readScreen(web.page);
  await web.page.click('#screenshot');
  let name = null;
  await waitFor(() => {
    name = fs.readdirSync(downloads).find((file) => /^zebo-\d{8}-\d{6}\.png$/.test(file));
    return name !== undefined;
  }, 'the screenshot');
  const png = fs.readFileSync(path.join(downloads, name));
  assert.deepEqual(png.subarray(1, 4).toString(), 'PNG');
  // The browser reads the PNG back: the same 320 x 200 pixels.
  const decoded = await web.page.evaluate(async (bytes) => {
    const image =
        await createImageBitmap(new Blob([Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0))]));
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, image.width, image.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 8192)
      text += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
    return {width: image.width, height: image.height, pixels: btoa(text)};
  }, png.toString('base64'));
  assert.deepEqual([decoded.width, decoded.height], [320, 200]);
  assert.ok(Buffer.from(decoded.pixels, 'base64').equals(screen), 'the PNG shows the screen');
  assert.deepEqual(web.page.errors, []);
});
