// The pointer on the page's screen as a test drives it: screen pixels
// turned into the page's own coordinates from the canvas's place and size,
// the mouse and the touch screen through Chromium's input (CDP), and
// Pointer Events of type touch made in the page.
import {waitFor} from './browser.mjs';

// The page point at the centre of screen pixel (x, y).
export async function pagePoint(page, x, y) {
  const box = await page.$eval('#screen', (canvas) => {
    const r = canvas.getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
  return {
    x: box.left + ((x + 0.5) * box.width) / 320,
    y: box.top + ((y + 0.5) * box.height) / 200,
  };
}

// A finger through Chromium's touch input, its events stamped with times
// of the test's choosing, (ms after the first), and held in the page's
// queue until all are there: so a tap is a tap and a drag a drag, however
// slowly a loaded machine delivers them. steps: [{x, y, at}] screen pixels,
// the first the finger's touch, the last where it lifts.
export async function stampedTouch(page, steps) {
  const cdp = await page.createCDPSession();
  const origin = await page.evaluate(() => performance.timeOrigin + performance.now());
  await page.evaluate(() => window.zeboTrace.bench.holdPointer(true));
  for (const [i, step] of steps.entries()) {
    const point = await pagePoint(page, step.x, step.y);
    const timestamp = (origin + step.at) / 1000;
    if (i > 0) {
      await cdp.send(
          'Input.dispatchTouchEvent',
          {type: 'touchMove', touchPoints: [{...point, id: 1}], timestamp});
    } else {
      await cdp.send(
          'Input.dispatchTouchEvent',
          {type: 'touchStart', touchPoints: [{...point, id: 1}], timestamp});
    }
  }
  const last = steps[steps.length - 1];
  await cdp.send(
      'Input.dispatchTouchEvent',
      {type: 'touchEnd', touchPoints: [], timestamp: (origin + last.at) / 1000});
  await page.evaluate(() => window.zeboTrace.bench.holdPointer(false));
  await cdp.detach();
}

// Pointer Events of type touch, made in the page at screen pixels: the
// first point the finger's touch, then its moves; lifted at the last
// unless up is false. All in one task, so they reach the program at once.
export async function touchEvents(page, points, {up = true, down = true} = {}) {
  const inPage = [];
  for (const [x, y] of points) inPage.push(await pagePoint(page, x, y));
  await page.evaluate((points, up, down) => {
    const canvas = document.getElementById('screen');
    const event = (type, {x, y}, buttons) => canvas.dispatchEvent(new PointerEvent(type, {
      pointerId: 41,
      pointerType: 'touch',
      isPrimary: true,
      clientX: x,
      clientY: y,
      button: type === 'pointermove' ? -1 : 0,
      buttons,
      bubbles: true,
      cancelable: true,
    }));
    points.forEach((point, i) => event(i === 0 && down ? 'pointerdown' : 'pointermove', point, 1));
    if (up) event('pointerup', points[points.length - 1], 0);
  }, inPage, up, down);
}
