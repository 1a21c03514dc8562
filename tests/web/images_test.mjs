// Images in the page, laid out here from the formats' own descriptions
// (support/image_files.mjs): a PNG on the VGA palette, a true-colour PNG, a
// GIF, a BMP, a PCX and an enlarged PNG with index 0 transparent, uploaded
// and opened with the files panel's Open, show what the play host shows
// after ABRIR of the same file, and an image the size rule refuses ends the
// run with the same report; Download PNG gives an indexed PNG on the VGA
// palette of the picture at the chosen scale, from an image and from a
// picture file; a save to x.png stores what the play host stores (the same
// pixels, palette, size and tRNS, also over an enlarged transparent image,
// whose enlargement and transparency it keeps); and when a slip at the
// file-name prompt ends a run, "Run again with this picture" starts the
// next run with the rescued picture opened.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {clickFileButton, listedFiles, statusText, storedFile, waitFor, waitForScreen} from './support/browser.mjs';
import {drawConsoleText, glyphToken} from './support/console_screen.mjs';
import {bmpFile, gifFile, pcxFile, pngFile, readPng, vgaEntries} from './support/image_files.mjs';
import {drive} from './support/keys.mjs';
import {play, rgbaOf} from './support/play_host.mjs';
import {useBrowser} from './support/use_browser.mjs';

// The cells of a picture: every colour of the palette somewhere, 0 among
// them, and a pattern that shows a row or a column out of place.
const cells = (seed) => Array.from({length: 400}, (_, i) => (i % 7 === 0 ? 0 : (i * seed) % 256));

// Each cell as a block of scale x scale pixels.
function enlarged(values, scale) {
  const side = 20 * scale;
  return Array.from(
      {length: side * side},
      (_, i) =>
          values[Math.floor(Math.floor(i / side) / scale) * 20 + Math.floor((i % side) / scale)]);
}

const picture = {
  width: 20,
  height: 20,
  palette: vgaEntries
};
// Colours that are VGA colours exactly, and colours between them, which the
// play host takes to the nearest.
const trueColour = Array.from({length: 400}, (_, i) => i % 3 === 0 ? vgaEntries[1 + (i % 200)] : [
  (i * 37) % 256, (i * 91) % 256, (i * 13) % 256
]);

const images = [
  {name: 'vga.png', bytes: pngFile({...picture, pixels: cells(7)})},
  {name: 'colour.png', bytes: pngFile({width: 20, height: 20, pixels: trueColour.flat()})},
  {name: 'vga.gif', bytes: gifFile({...picture, pixels: cells(11)})},
  {name: 'vga.bmp', bytes: bmpFile({...picture, pixels: cells(13)})},
  {name: 'vga.pcx', bytes: pcxFile({...picture, pixels: cells(17)})},
  {
    name: 'big.png',
    bytes: pngFile(
        {width: 60, height: 60, palette: vgaEntries, alphas: [0], pixels: enlarged(cells(19), 3)}),
  },
  // 16 x 16: no picture's size, which the open refuses as the original did.
  {
    name: 'small.png',
    bytes: pngFile({width: 16, height: 16, palette: vgaEntries, pixels: cells(23).slice(0, 256)})
  },
];

// A picture file by the format: 20 lines of 20 values, each a sign, the
// digits and a blank, "," between them and CR LF after each line.
function pictureFile(values) {
  const lines = [];
  for (let r = 0; r < 20; r++) {
    lines.push(values.slice(r * 20, r * 20 + 20).map((v) => ` ${v} `).join(',') + '\r\n');
  }
  return Buffer.from(lines.join(''), 'latin1');
}
const heroCells = cells(29).map((v) => v % 248);

// What the page shows when an open ends the run: the play host's last
// screen with its report drawn from the text cursor, and the key wait's
// line after it, as the window and the page draw console output; the
// glyphs from a snapshot of the prompt. The cursor is at row 24, column 1
// when the open failed before it began (the failed open blanked the
// prompt's row), and at row 1, column 1 when the open's clearing of the
// screen came first.
const hitAnyKey = '\r\nHit any key to return to system';
function reportScreen(run, work, row = 24) {
  const report = run.out.toString('latin1');
  const token = glyphToken(report, hitAnyKey);
  const glyphs = play(['Esc', 'Down', 'Space', token, 'snap:glyphs'], work).screens.glyphs;
  return drawConsoleText(run.screens.final, glyphs, token, row, 1, report + hitAnyKey);
}

const abrir = (name) => ['Esc', 'Down', 'Space', `"${name}"`, 'Enter'];
const salvar = (name) => ['Esc', 'Down', 'Down', 'Space', `"${name}"`, 'Enter'];

const web = useBrowser('zebo-web-images-', {
  openPage: true,
  prepare: (work) => {
    for (const image of images) {
      fs.writeFileSync(path.join(work, image.name), image.bytes);
      const opened = play([...abrir(image.name), 'snap:opened'], work);
      image.opened = opened.screens.opened ?? reportScreen(opened, work, 1);
      image.err = opened.err;
    }
    fs.writeFileSync(path.join(work, 'hero+1.txt'), pictureFile(heroCells));
  },
});

function clickButton(name, text) {
  return clickFileButton(web.page, name, text);
}

async function upload(names) {
  await (await web.page.$('#upload')).uploadFile(...names.map((name) => path.join(web.work, name)));
  for (const name of names) {
    await waitFor(
        async () => (await listedFiles(web.page)).includes(name), `${name} in the files panel`);
  }
}

test('uploaded images open with Open as ABRIR opens them in the play host', async () => {
  await upload(images.map((image) => image.name));
  for (const image of images.filter((one) => one.name !== 'small.png')) {
    await clickButton(image.name, 'Open');
    await waitForScreen(web.page, rgbaOf(image.opened), `${image.name} opened`);
  }
  // By its typed name too: the refused one, whose report ends the run.
  await web.page.focus('#screen');
  await drive(web.page, abrir('small.png'), () => {});
  await waitForScreen(web.page, rgbaOf(images.at(-1).opened), 'small.png refused');
  // The refused one ended its run with the report, and the page says why,
  // as the play host does on standard error; a key leaves the report.
  await web.page.focus('#screen');
  await web.page.keyboard.press('Space');
  await web.page.waitForSelector('#run-again', {visible: true});
  const why = /small\.png: (the image is 16 x 16.*)/.exec(images.at(-1).err);
  assert.ok(why, `the play host said ${images.at(-1).err}`);
  await waitFor(
      async () => (await statusText(web.page)).includes(why[1].slice(0, 40)),
      'the reason in the status line');
  assert.deepEqual(web.page.errors, []);
});

test(
    'Download PNG gives the picture as an indexed PNG on the VGA palette at the chosen scale',
    async () => {
      await upload(['hero+1.txt']);
      const downloads = fs.mkdtempSync(path.join(web.work, 'downloads-'));
      const session = await web.page.createCDPSession();
      await session.send(
          'Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
      const cases = [
        {file: 'vga.gif', scale: 5, saved: 'vga-x5.png', values: cells(11)},
        {file: 'big.png', scale: 1, saved: 'big.png', values: cells(19)},
        {file: 'hero+1.txt', scale: 16, saved: 'hero+1-x16.png', values: heroCells},
      ];
      for (const one of cases) {
        await web.page.select('#png-scale', String(one.scale));
        await clickButton(one.file, 'Download PNG');
        const saved = path.join(downloads, one.saved);
        await waitFor(() => fs.existsSync(saved), `the PNG of ${one.file}`);
        const png = readPng(fs.readFileSync(saved));
        assert.equal(png.width, 20 * one.scale, one.file);
        assert.equal(png.height, 20 * one.scale, one.file);
        assert.equal(png.colourType, 3, `${one.file}: indexed`);
        assert.equal(png.depth, 8, one.file);
        assert.deepEqual(png.palette, vgaEntries, `${one.file}: the VGA palette`);
        assert.equal(png.alphas, null, `${one.file}: no transparency`);
        assert.deepEqual(Array.from(png.indexes), enlarged(one.values, one.scale), one.file);
      }
      await session.detach();
      assert.deepEqual(web.page.errors, []);
    });

test('a save to x.png stores what the play host stores, over an enlarged image too', async () => {
  for (const [start, target] of [['vga.png', 'x.png'], ['big.png', 'big.png']]) {
    // The play host's save, in a folder of its own with the same files.
    const native = fs.mkdtempSync(path.join(web.work, 'native-'));
    for (const image of images) fs.writeFileSync(path.join(native, image.name), image.bytes);
    const keys = ['Right', 'Space', ...salvar(target)];
    play([...keys, 'snap:saved'], native, {file: start});
    const expected = readPng(fs.readFileSync(path.join(native, target)));

    await clickButton(start, 'Open');
    await web.page.waitForSelector('#run-again', {hidden: true});
    await web.page.focus('#screen');
    const before = await storedFile(web.page, target);
    await drive(web.page, keys, () => {});
    await waitFor(async () => {
      const stored = await storedFile(web.page, target);
      return stored !== null && !(before && stored.equals(before));
    }, `${target} in IndexedDB`);
    const stored = readPng(await storedFile(web.page, target));
    for (const field
             of ['width', 'height', 'depth', 'colourType', 'interlace', 'palette', 'alphas',
                 'indexes']) {
      assert.deepEqual(stored[field], expected[field], `${target}: ${field}`);
    }
  }
  assert.deepEqual(web.page.errors, []);
});

test(
    'after a slip at the prompt, Run again with this picture reopens the rescued picture',
    async () => {
      // The play host's run with the same slip, and the next run with its
      // rescued picture opened.
      const native = fs.mkdtempSync(path.join(web.work, 'slip-'));
      const state = path.join(native, 'state');
      fs.writeFileSync(path.join(native, 'vga.bmp'), images[3].bytes);
      const keys = ['Right', 'Space', 'Down', 'Space', ...abrir('nothere.txt')];
      const slip = play(keys, native, {file: 'vga.bmp', state});
      const [rescue] =
          fs.readdirSync(path.join(state, 'zebo')).filter((name) => name.startsWith('picture-'));
      assert.ok(rescue, 'the play host rescued the picture');
      const again = play(['snap:opened'], native, {file: path.join(state, 'zebo', rescue), state});

      await clickButton('vga.bmp', 'Open');
      await web.page.waitForSelector('#run-again', {hidden: true});
      await web.page.focus('#screen');
      await drive(web.page, keys, () => {});
      await waitForScreen(web.page, rgbaOf(reportScreen(slip, native)), 'the report of the slip');
      await web.page.keyboard.press('Space');
      await web.page.waitForSelector('#run-again-with', {visible: true});
      await web.page.click('#run-again-with');
      await waitForScreen(web.page, rgbaOf(again.screens.opened), 'the rescued picture opened');
      await web.page.waitForSelector('#ended', {hidden: true});

      // A run that ended without a rescue offers only Run again.
      await drive(web.page, ['Esc', 'Down', 'Down', 'Down', 'Space'], () => {});
      await web.page.waitForSelector('#run-again', {visible: true});
      assert.equal(await web.page.$eval('#run-again-with', (button) => button.hidden), true);
      assert.deepEqual(web.page.errors, []);
    });
