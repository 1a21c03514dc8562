// The page on a phone, upright (390 x 844) and sideways (844 x 390), with
// a phone's touch screen and three device pixels to a CSS pixel: the key
// bar shows by itself (the pointer is coarse); the screen, the key bar and
// the short help are in view without scrolling, measured from the page's
// own layout; each key is at least 44 CSS pixels; the screen takes the
// largest scale that is whole in device pixels and fits, the full width
// upright and the full height sideways; at the prompt the text field is in
// view and has the focus.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {waitFor, waitForScreen} from './support/browser.mjs';
import {play, rgbaOf} from './support/play_host.mjs';
import {useBrowser} from './support/use_browser.mjs';

const web = useBrowser('zebo-web-phone-');
const ratio = 3;

function measure(page) {
  return page.evaluate(() => {
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return {
        left: r.left,
        top: r.top,
        right: r.right,
        bottom: r.bottom,
        width: r.width,
        height: r.height
      };
    };
    return {
      viewport: {width: innerWidth, height: innerHeight},
      scrolled: [scrollX, scrollY],
      screen: box(document.getElementById('screen')),
      bar: box(document.getElementById('key-bar')),
      help: box(document.getElementById('short-help')),
      field: box(document.getElementById('line')),
      keys: [...document.querySelectorAll('#key-bar button')].map(
          (button) => ({name: button.textContent.trim(), ...box(button)})),
    };
  });
}

function assertInView(layout, what, box) {
  const {width, height} = layout.viewport;
  assert.ok(box.width > 0 && box.height > 0, `${what} is shown`);
  assert.ok(
      box.left >= 0 && box.top >= 0 && box.right <= width && box.bottom <= height,
      `${what} (${box.left}, ${box.top} to ${box.right}, ${box.bottom}) is in view of ${width} x ${
          height}`);
}

const layouts = [
  // upright: the full width, 390 CSS pixels of 3 device pixels, 3 a pixel
  {width: 390, height: 844, scale: Math.floor((390 * ratio) / 320)},
  // sideways: the full height, 390 of 3, 5 device pixels a pixel
  {width: 844, height: 390, scale: Math.floor((390 * ratio) / 200)},
];

for (const {width, height, scale} of layouts) {
  test(`the page on a phone at ${width} x ${height}`, async () => {
    const page = await web.browser.newPage();
    try {
      page.errors = [];
      page.on('pageerror', (error) => page.errors.push(error.message));
      await page.setViewport(
          {width, height, deviceScaleFactor: ratio, isMobile: true, hasTouch: true});
      await page.goto(`${web.server.url}?trace`);
      await waitFor(
          () => page.evaluate(() => window.zeboTrace.firstFrame !== null), 'the first frame');
      await waitFor(async () => {
        const layout = await measure(page);
        return Math.round(layout.screen.width * ratio) === 320 * scale;
      }, `the screen at ${scale} device pixels a pixel`);
      let layout = await measure(page);
      assert.deepEqual(layout.scrolled, [0, 0]);
      assert.equal(Math.round(layout.screen.height * ratio), 200 * scale);
      assertInView(layout, 'the screen', layout.screen);
      assertInView(layout, 'the key bar', layout.bar);
      assertInView(layout, 'the short help', layout.help);
      for (const key of layout.keys) {
        assertInView(layout, `the key ${key.name}`, key);
        assert.ok(
            key.width >= 44 && key.height >= 44,
            `the key ${key.name} is ${key.width} x ${key.height} CSS pixels`);
      }
      // At the prompt: the field in view with the focus, and the keys still.
      const keys = ['Esc', 'Down', 'Down', 'Space', 'snap:prompt'];
      const reference = play(keys, web.work);
      for (const token of keys.slice(0, -1)) {
        const code = {Esc: 'Escape', Down: 'ArrowDown', Space: 'Space'}[token];
        await page.tap(`#key-bar [data-code="${code}"]`);
      }
      await waitForScreen(page, rgbaOf(reference.screens.prompt), 'the prompt');
      await waitFor(
          () => page.evaluate(() => document.activeElement.id === 'line'), 'the field\'s focus');
      layout = await measure(page);
      assertInView(layout, 'the text field', layout.field);
      assertInView(layout, 'the key bar at the prompt', layout.bar);
      assertInView(layout, 'the screen at the prompt', layout.screen);
      assert.deepEqual(page.errors, []);
    } finally {
      await page.close();
    }
  });
}
