// F1's help over the screen: F1 (and the Help button) show it over the
// canvas and F1 hides it again; a press on it only hides it; it says what
// the window's help says, with the meaning of the screen's Portuguese
// words; the canvas's pixels under it, and the Screenshot button's PNG,
// are the play host's screen, which F1 leaves alone. At the end of a run
// F1 is a key like any other, once a help still shown is hidden.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {openPage, readScreen, waitFor, waitForScreen} from './support/browser.mjs';
import {drive, pressToken} from './support/keys.mjs';
import {play, rgbaOf} from './support/play_host.mjs';
import {pagePoint} from './support/pointer.mjs';
import {useBrowser} from './support/use_browser.mjs';

const web = useBrowser('zebo-web-help-');
// One tab for the tests, opened with the first.
async function tab() {
  web.page ??= await openPage(web.browser, web.server.url, {trace: true});
  return web.page;
}

const helpShown = async () => (await tab()).$eval('#help', (help) => !help.hidden);

// What the screen's words mean.
const meanings = [
  'NOVO new picture',
  'ABRIR open',
  'SALVAR save',
  'SAIR quit',
  'Cor colour',
  'V row',
  'H column',
  'Nome do arquivo: file name',
];

// The PNG that the Screenshot button downloads, as the browser reads it.
async function screenshotPixels(page) {
  const downloads = fs.mkdtempSync(path.join(web.work, 'downloads-'));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  await page.click('#screenshot');
  let name;
  await waitFor(() => {
    name = fs.readdirSync(downloads).find((file) => file.endsWith('.png'));
    return name !== undefined;
  }, 'the screenshot');
  await cdp.detach();
  const png = fs.readFileSync(path.join(downloads, name)).toString('base64');
  const pixels = await page.evaluate(async (png) => {
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes]));
    const context = new OffscreenCanvas(320, 200).getContext('2d');
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, 320, 200).data;
    let text = '';
    for (let i = 0; i < data.length; i += 8192) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
    }
    return btoa(text);
  }, png);
  return Buffer.from(pixels, 'base64');
}

test('F1 shows the help over the screen and hides it, the screen untouched', async () => {
  const page = await tab();
  const keys = [
    'Right', 'Down', 'Space', 'snap:before', 'F1', 'Down', 'Space', 'snap:under', 'F1', 'snap:after'
  ];
  const reference = play(keys, web.work);
  const check = async (name) => {
    await waitForScreen(page, rgbaOf(reference.screens[name]), name);
    if (name === 'before') {
      assert.equal(await helpShown(), false);
    } else if (name === 'under') {
      // Shown over the canvas, which still has the keys and its pixels.
      assert.equal(await helpShown(), true);
      const [help, screen] = await page.evaluate(
          () => ['help', 'screen'].map(
              (id) => document.getElementById(id).getBoundingClientRect().toJSON()));
      assert.ok(
          help.left <= screen.left && help.top <= screen.top && help.right >= screen.right &&
              help.bottom >= screen.bottom,
          'the help covers the screen');
      assert.ok(
          (await screenshotPixels(page)).equals(rgbaOf(reference.screens.under)),
          'the screenshot has no help');
      await page.focus('#screen');
    } else {
      assert.equal(await helpShown(), false);
    }
  };
  await page.focus('#screen');
  await drive(page, keys, check);
});

test('the help says the window\'s help, with what the screen\'s words mean', async () => {
  const page = await tab();
  await page.click('#side .help-button');
  assert.equal(await helpShown(), true);
  const [text, windowLines] = await page.evaluate(
      () =>
          [document.getElementById('help').innerText,
           document.getElementById('help').querySelectorAll('div div').length,
  ]);
  for (const meaning of meanings) assert.ok(text.includes(meaning), `the help says ${meaning}`);
  const lines = await page.evaluate(() => window.zeboTrace.bench.helpText());
  for (const line of lines.split('\n').filter((line) => line.trim())) {
    assert.ok(text.includes(line.replace(/^\*/, '').trim()), `the help has the window's "${line}"`);
  }
  assert.ok(windowLines > 24);
  // F1 wherever the focus is.
  await page.focus('#fullscreen');
  await page.keyboard.press('F1');
  assert.equal(await helpShown(), false);
  await page.keyboard.press('F1');
  assert.equal(await helpShown(), true);
  // A press on it only hides it: the cell under it is not painted.
  const screen = await readScreen(page);
  const point = await pagePoint(page, 160, 100);
  await page.mouse.click(point.x, point.y);
  assert.equal(await helpShown(), false);
  await page.focus('#screen');
  await pressToken(page, 'Left');
  await pressToken(page, 'Right');
  await waitForScreen(page, screen, 'the screen as it was');
});

test('at the end of a run F1 is a key, once a help still shown is hidden', async () => {
  const page = await tab();
  const endWait = () => waitFor(
      () => page.evaluate(() => window.zeboTrace.wait === 'endOfRun'), 'the end of the run');
  const ended = () => page.$eval('#ended', (ended) => !ended.hidden);
  for (const shownFirst of [false, true]) {
    await page.focus('#screen');
    if (shownFirst) await pressToken(page, 'F1');
    await pressToken(page, 'Ctrl+Break');
    await endWait();
    if (shownFirst) {
      assert.equal(await helpShown(), true);
      await pressToken(page, 'F1');
      assert.equal(await helpShown(), false);
      assert.equal(await ended(), false);
    }
    await pressToken(page, 'F1');
    await waitFor(ended, 'the run\'s end after F1');
    assert.equal(await helpShown(), false);
    await page.click('#run-again');
    await waitFor(() => page.evaluate(() => window.zeboTrace.wait === 'editMode'), 'the next run');
  }
  assert.deepEqual(page.errors, []);
});
