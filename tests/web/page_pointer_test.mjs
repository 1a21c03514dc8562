// The page's own pointer: mouse buttons, the wheel and fingers on the
// canvas (Chromium's real input, and Pointer Events of type touch), mapped
// back to the screen's pixels, give at every snap: point the play host's
// snapshot of the same pointer script. The mouse: left paints, right
// erases, middle or Alt with the left picks, the wheel steps. A finger:
// a tap paints, a drag paints along, held still for half a second it
// erases (and erases along where it goes on); the key bar's tools make a
// tap erase or pick. At the prompt the pointer types nothing.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {openPage, waitFor, waitForScreen} from './support/browser.mjs';
import {pressToken} from './support/keys.mjs';
import {play, rgbaOf} from './support/play_host.mjs';
import {pagePoint, stampedTouch, touchEvents} from './support/pointer.mjs';
import {useBrowser} from './support/use_browser.mjs';

const web = useBrowser('zebo-web-page-pointer-');

async function mouseAt(page, x, y) {
  const point = await pagePoint(page, x, y);
  await page.mouse.move(point.x, point.y);
  return point;
}

async function mouseDrag(page, points, button = 'left') {
  await mouseAt(page, ...points[0]);
  await page.mouse.down({button});
  for (const [x, y] of points.slice(1)) await mouseAt(page, x, y);
  await page.mouse.up({button});
}

async function mouseClick(page, x, y, button = 'left') {
  await mouseAt(page, x, y);
  await page.mouse.down({button});
  await page.mouse.up({button});
}

async function wheel(page, notches) {
  for (let i = 0; i < Math.abs(notches); i++) {
    await page.mouse.wheel({deltaY: notches > 0 ? -100 : 100});
  }
}

// Each step: the play host's tokens, and what the page's user does for
// them (nothing for a snap:, a key for a key's name).
const mouseSession = [
  ['snap:start'],
  ['click:107,51', (page) => mouseClick(page, 107, 51)],  // paint (5, 5)
  // a line along row 1, down column 7 and back up to (1, 1)
  [
    'drag:72,16;120,16;120,56;72,16',
    (page) => mouseDrag(page, [[72, 16], [120, 16], [120, 56], [72, 16]])
  ],
  ['snap:painted'],
  ['erase:107,51', (page) => mouseClick(page, 107, 51, 'right')],
  // clear (1, 1), then off the cells, and back on at (2, 2)
  [
    'erasedrag:72,16;300,100;80,24',
    (page) => mouseDrag(page, [[72, 16], [300, 100], [80, 24]], 'right')
  ],
  ['snap:erased'],
  ['click:60,2', (page) => mouseClick(page, 60, 2)],        // the strip: colour 60
  ['click:100,100', (page) => mouseClick(page, 100, 100)],  // paint (11, 4) in 60
  ['click:200,3', (page) => mouseClick(page, 200, 3)],      // colour 200
  [
    'pick:100,100',
    async (page) => {  // Alt and the left: 60 again
      await page.keyboard.down('Alt');
      await mouseClick(page, 100, 100);
      await page.keyboard.up('Alt');
    }
  ],
  ['click:100,108', (page) => mouseClick(page, 100, 108)],         // paint (12, 4) in 60
  ['pick:120,56', (page) => mouseClick(page, 120, 56, 'middle')],  // (6, 7): 15
  ['wheel:3', (page) => wheel(page, 3)],                           // 18
  ['wheel:-1', (page) => wheel(page, -1)],                         // 17
  ['click:7,33', (page) => mouseClick(page, 7, 33)],               // the preview's (10, 5), in 17
  ['snap:coloured'],
  ['click:30,166', (page) => mouseClick(page, 30, 166)],  // SALVAR highlighted
  ['wheel:1', (page) => wheel(page, 1)],                  // up to ABRIR
  ['click:30,150', (page) => mouseClick(page, 30, 150)],  // up to NOVO
  ['click:30,150', (page) => mouseClick(page, 30, 150)],  // and run: a new picture
  ['snap:menu'],
  ['Esc'],
  ['Down'],
  ['Down'],
  ['Space'],  // the prompt of SALVAR
  ['click:107,51', (page) => mouseClick(page, 107, 51)],
  ['drag:72,16;231,175', (page) => mouseDrag(page, [[72, 16], [231, 175]])],
  ['wheel:4', (page) => wheel(page, 4)],
  ['snap:prompt'],
];

// Chooses a tool of the key bar (shown for it).
async function tool(page, name) {
  await page.evaluate((name) => {
    if (!document.body.classList.contains('key-bar')) {
      document.getElementById('key-bar-button').click();
    }
    document.querySelector(`#key-bar [data-tool="${name}"]`).click();
  }, name);
}

const touchSession = [
  ['snap:start'],
  // Chromium's touch input, its times stamped
  ['click:107,51', (page) => stampedTouch(page, [{x: 107, y: 51, at: 0}, {x: 107, y: 51, at: 80}])],
  ['drag:72,16;120,16;120,56', (page) => stampedTouch(page, [
     {x: 72, y: 16, at: 0}, {x: 120, y: 16, at: 30}, {x: 120, y: 56, at: 60}])],
  // within two pixels of its touch a finger is still: a tap
  ['click:160,100', (page) => stampedTouch(page, [{x: 160, y: 100, at: 0}, {x: 162, y: 98, at: 40}])],
  ['snap:tapped'],
  // lifted after 0.7 s without moving
  ['erase:107,51', (page) => stampedTouch(page, [{x: 107, y: 51, at: 0}, {x: 107, y: 51, at: 700}])],
  ['snap:lifted'],
  // held: it erases while the finger is still down
  ['erase:120,16', async (page) => {
    const point = await pagePoint(page, 120, 16);
    await page.touchscreen.touchStart(point.x, point.y);
  }],
  ['snap:held'],
  ['', (page) => page.touchscreen.touchEnd()],
  ['snap:released'],
  // Pointer Events of type touch
  ['click:96,80', (page) => touchEvents(page, [[96, 80]])],
  ['drag:72,88;150,88;150,120', (page) => touchEvents(page, [[72, 88], [150, 88], [150, 120]])],
  ['snap:pointer-events'],
  ['erase:96,80', (page) => touchEvents(page, [[96, 80]], {up: false})],
  ['snap:pointer-held'],
  // held, then moved on: an erase along its path
  ['erasedrag:96,80;104,88;150,88', (page) => touchEvents(page, [[104, 88], [150, 88]], {down: false})],
  ['snap:erased-along'],
  // the key bar's tools: a tap erases, picks, paints
  ['erase:120,56', async (page) => {
    await tool(page, 'erase');
    await touchEvents(page, [[120, 56]]);
  }],
  ['pick:7,33', async (page) => {  // the preview's (10, 5), 0: the colour stays
    await tool(page, 'pick');
    await touchEvents(page, [[7, 33]]);
  }],
  ['snap:tool-erase-pick'],
  ['click:100,3', async (page) => {  // the strip's 100
    await tool(page, 'paint');
    await touchEvents(page, [[100, 3]]);
  }],
  ['click:72,160', (page) => touchEvents(page, [[72, 160]])],
  ['pick:160,100', async (page) => {  // 15 again
    await tool(page, 'pick');
    await touchEvents(page, [[160, 100]]);
    await tool(page, 'paint');
  }],
  ['click:80,168', (page) => touchEvents(page, [[80, 168]])],
  ['snap:tools'],
  // a second finger while one is down does nothing
  ['click:88,16', (page) => page.evaluate(async () => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    const at = (x, y) => ({clientX: box.left + (x + 0.5) * box.width / 320,
                          clientY: box.top + (y + 0.5) * box.height / 200});
    const event = (type, id, point) => canvas.dispatchEvent(new PointerEvent(type, {
      pointerId: id, pointerType: 'touch', isPrimary: id === 51, button: 0,
      buttons: type === 'pointerup' ? 0 : 1, bubbles: true, cancelable: true, ...point}));
    event('pointerdown', 51, at(88, 16));
    event('pointerdown', 52, at(200, 150));
    event('pointerup', 52, at(200, 150));
    event('pointerup', 51, at(88, 16));
  })],
  ['snap:two-fingers'],
];

// A tab of its own for a test, closed however the test ends: the next one
// can only start the program once this one has let it go.
async function inTab(open, body) {
  const page = await open();
  try {
    await body(page);
    assert.deepEqual(page.errors, []);
  } finally {
    await page.close();
  }
}

async function run(page, steps, what) {
  const reference = play(steps.map(([tokens]) => tokens).filter(Boolean), web.work);
  assert.equal(reference.status, 3, reference.err);
  for (const [tokens, act] of steps) {
    if (tokens.startsWith('snap:')) {
      const name = tokens.slice(5);
      await waitForScreen(page, rgbaOf(reference.screens[name]), `${what} at ${name}`);
    } else if (act) {
      await act(page);
    } else {
      await pressToken(page, tokens);
    }
  }
}

const traced = () => openPage(web.browser, web.server.url, {trace: true});

test('the mouse on the screen gives the play host\'s screens for its pointer tokens', async () => {
  await inTab(traced, async (page) => {
    await page.focus('#screen');
    await run(page, mouseSession, 'the mouse');
    // The right button's menu never opens over the screen, and fingers
    // neither scroll nor zoom there.
    const menu = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const event = new MouseEvent('contextmenu', {bubbles: true, cancelable: true});
      return canvas.dispatchEvent(event) ? 'shown' : 'kept from the browser';
    });
    assert.equal(menu, 'kept from the browser');
    assert.equal(
        await page.$eval('#screen', (canvas) => getComputedStyle(canvas).touchAction), 'none');
  });
});

test('fingers on the screen give the play host\'s screens for its pointer tokens', async () => {
  const withTouch = async () => {
    const page = await web.browser.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(error.message));
    await page.setViewport({width: 900, height: 700, hasTouch: true});
    await page.goto(`${web.server.url}?trace`);
    await waitFor(
        () => page.evaluate(() => window.zeboTrace.firstFrame !== null), 'the first frame');
    return page;
  };
  await inTab(withTouch, (page) => run(page, touchSession, 'the fingers'));
});

test('a press with the screen at 4:3 lands on the pixel under it', async () => {
  await inTab(traced, async (page) => {
    await page.click('#tall');
    await run(
        page,
        [
          ['click:107,51', (page) => mouseClick(page, 107, 51)],  // (5, 5)
          ['click:7,42', (page) => mouseClick(page, 7, 42)],      // the preview's (19, 5)
          ['snap:tall'],
        ],
        'the screen at 4:3');
    await page.click('#tall');
  });
});

// Mouse events made in the page at screen pixels, as [type, x, y, buttons].
function mouseEvents(page, events) {
  return page.evaluate((events) => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    for (const [type, x, y, buttons] of events) {
      canvas.dispatchEvent(new PointerEvent(type, {
        pointerId: 1,
        pointerType: 'mouse',
        isPrimary: true,
        button: type === 'pointermove' ? -1 : 0,
        buttons,
        clientX: box.left + ((x + 0.5) * box.width) / 320,
        clientY: box.top + ((y + 0.5) * box.height) / 200,
        bubbles: true,
        cancelable: true,
      }));
    }
  }, events);
}

test('a stroke whose button went up unseen ends there', async () => {
  await inTab(traced, (page) => run(page, [
    // Pressed at (5, 5), released off the page: a move with no button
    // paints nothing, and the next press is a stroke of its own.
    ['click:107,51', (page) => mouseEvents(page, [['pointerdown', 107, 51, 1],
                                                  ['pointermove', 150, 51, 0]])],
    ['click:72,160', (page) => mouseEvents(page, [['pointerdown', 72, 160, 1],
                                                  ['pointerup', 72, 160, 0]])],
    // Down again with no up in between: a new stroke, not a line from the
    // last.
    ['click:72,16', (page) => mouseEvents(page, [['pointerdown', 72, 16, 1]])],
    ['click:150,120', (page) => mouseEvents(page, [['pointerdown', 150, 120, 1],
                                                   ['pointerup', 150, 120, 0]])],
    ['snap:strokes'],
  ], 'strokes ended unseen'));
});
