// The page's module turns pointer events into the keys they stand for, as
// the play host's pointer tokens do: the same tokens handed to the page's
// bridge (pointerDown, pointerMove and wheel, at screen pixels) give, at
// every snap: point, the play host's snapshot. How the page's own events
// reach the bridge is the page's; this is the module's side of it.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {openPage, waitForScreen} from './support/browser.mjs';
import {pressToken} from './support/keys.mjs';
import {play, rgbaOf} from './support/play_host.mjs';
import {useBrowser} from './support/use_browser.mjs';

const web = useBrowser('zebo-web-pointer-');

const session = [
  'snap:start',
  'click:107,51',                    // paint cell (5, 5)
  'drag:72,16;120,16;120,56;72,16',  // a line along row 1, down column 7, back up to (1, 1)
  'snap:painted',
  'erase:107,51',                   // clear (5, 5)
  'erasedrag:72,16;300,100;80,24',  // clear (1, 1), then off the cells and back at (2, 2)
  'snap:erased',
  'click:60,2',          // the strip: colour 60
  'pick:120,56',         // the colour of (6, 7): 15
  'wheel:3',             // colour 18
  'wheel:-1',            // colour 17
  'click:100,100',       // paint (11, 4)
  'click+Space:120,90',  // paint (10, 7), and Space queued with it: it clears it again
  'snap:coloured',
  'click:30,166',  // highlight SALVAR
  'wheel:1',       // up to ABRIR
  'click:30,150',  // up to NOVO
  'click:30,150',  // run it: a new picture
  'snap:menu',
  'Esc',
  'Down',
  'Down',
  'Space',  // the prompt of SALVAR
  'click:107,51',
  'drag:72,16;231,175',
  'wheel:4',  // nothing at the prompt
  'snap:prompt',
];

const actions = {
  paint: 0,
  erase: 1,
  pick: 2
};

// Space's key word, character | scan << 8.
const space = 32 | 57 << 8;

async function point(page, token) {
  const [kind, rest] = token.split(':');
  if (kind === 'click+Space') {
    // Both queued before the program can look: the key still comes after
    // the click's keys.
    const [x, y] = rest.split(',').map(Number);
    await page.evaluate((x, y, space) => {
      window.zeboTrace.bench.pointerDown(0, x, y);
      window.zeboTrace.bench.queueKeyWords([space]);
    }, x, y, space);
    return;
  }
  const points = rest.split(';').map((xy) => xy.split(',').map(Number));
  await page.evaluate((kind, points, actions) => {
    const bench = window.zeboTrace.bench;
    if (kind === 'wheel') {
      bench.wheel(points[0][0]);
      return;
    }
    const action = {
      click: actions.paint,
      drag: actions.paint,
      erase: actions.erase,
      erasedrag: actions.erase,
      pick: actions.pick
    }[kind];
    bench.pointerDown(action, ...points[0]);
    for (const [x, y] of points.slice(1)) bench.pointerMove(x, y);
  }, kind, points, actions);
}

test('pointer events give the play host\'s screens for its pointer tokens', async () => {
  const reference = play(
      session.map((token) => token.replace(/^click\+Space:(.*)$/, 'click:$1 Space')), web.work);
  assert.equal(reference.status, 3);
  const page = await openPage(web.browser, web.server.url, {trace: true});
  for (const token of session) {
    if (token.startsWith('snap:')) {
      const name = token.slice(5);
      await waitForScreen(page, rgbaOf(reference.screens[name]), `the screen at ${name}`);
    } else if (/^(click|erase|pick|drag|erasedrag|wheel|click\+Space):/.test(token)) {
      await point(page, token);
    } else {
      await pressToken(page, token);
    }
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});
