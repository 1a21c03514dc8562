// The key bar and the prompt's text field: each key of the bar types the
// key it shows (the screen is the play host's for those keys), each is at
// least 44 CSS pixels; at the prompt a text field takes the focus, what is
// typed there (characters as code page 437, one it lacks dropped, the
// field's own Backspace, a keyboard's correction of a word) reaches the
// line editor, and a save through it stores the play host's bytes. Break
// ends the run as Ctrl+Break does.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {openPage, storedFile, waitFor, waitForScreen} from './support/browser.mjs';
import {play, rgbaOf} from './support/play_host.mjs';
import {touchEvents} from './support/pointer.mjs';
import {useBrowser} from './support/use_browser.mjs';

const web = useBrowser('zebo-web-key-bar-');

// The play host's name of each key of the bar, the button, and what it shows.
const bar = {
  Up: ['[data-code="ArrowUp"]', '↑'],
  Down: ['[data-code="ArrowDown"]', '↓'],
  Left: ['[data-code="ArrowLeft"]', '←'],
  Right: ['[data-code="ArrowRight"]', '→'],
  Space: ['[data-code="Space"]', 'Space'],
  '+': ['[data-code="Equal"]', '+'],
  '-': ['[data-code="Minus"]', '-'],
  Enter: ['[data-code="Enter"]', 'Enter'],
  M: ['[data-code="KeyM"]', 'M'],
  Esc: ['[data-code="Escape"]', 'Esc'],
  'Ctrl+Break': ['[data-break]', 'Break'],
};

const pressBar = (token) => async (page) => page.click(`#key-bar ${bar[token][0]}`);

// What the field's keyboard does: types, takes back, corrects.
const typeInField = (text) => (page) => page.type('#line', text);
const backspaceInField = (times) => async (page) => {
  for (let i = 0; i < times; i++) await page.keyboard.press('Backspace');
};
// A phone keyboard's correction of the word in the field, as one change.
const correctField = (text) => (page) => page.$eval('#line', (field, text) => {
  field.value = text;
  field.dispatchEvent(
      new InputEvent('input', {inputType: 'insertReplacementText', data: text, bubbles: true}));
}, text);

const session = [
  ['Right', pressBar('Right')],
  ['Right', pressBar('Right')],
  ['Down', pressBar('Down')],
  ['Space', pressBar('Space')],  // (2, 3) in 15
  ['+', pressBar('+')],
  ['+', pressBar('+')],
  ['Down', pressBar('Down')],
  ['Space', pressBar('Space')],  // (3, 3) in 17
  ['Left', pressBar('Left')],
  ['Up', pressBar('Up')],
  ['Enter', pressBar('Enter')],  // (2, 2) is 0: the colour stays
  ['Right', pressBar('Right')],
  ['Enter', pressBar('Enter')],  // 15 from (2, 3)
  ['-', pressBar('-')],
  ['Space', pressBar('Space')],  // (2, 3) in 14
  ['snap:keys'],
  ['M', pressBar('M')],
  ['snap:inverted'],
  ['M', pressBar('M')],
  ['Esc', pressBar('Esc')],
  ['Down', pressBar('Down')],
  ['Down', pressBar('Down')],
  ['snap:menu'],
  ['Space', pressBar('Space')],  // the prompt of SALVAR
  ['snap:prompt'],
  // the euro sign has no code page 437 code: it rings the bell, nothing more
  ['"abÇé"', typeInField('abÇé€')],
  ['snap:typed'],
  // three back in the field are two in the line, which keeps "ab"
  ['Backspace Backspace', backspaceInField(3)],
  ['snap:taken-back'],
  ['Backspace Backspace', backspaceInField(2)],
  [
    '"smilx" Backspace "e"',
    async (page) => {
      await typeInField('smilx')(page);
      await correctField('smile')(page);
    }
  ],
  ['".txt"', typeInField('.txt')],
  ['snap:named'],
  ['Enter', (page) => page.keyboard.press('Enter')],
  ['snap:saved'],
];

test(
    'a finger on the screen brings the key bar where the pointer is fine, and the focus',
    async () => {
      const page = await openPage(web.browser, web.server.url, {trace: true});
      try {
        const shown = () => page.evaluate(() => document.body.classList.contains('key-bar'));
        assert.equal(await shown(), false);
        // The bottom right corner, where a tap types nothing; the tap gives
        // the screen the keyboard's focus, as a click does.
        await page.focus('#fullscreen');
        await touchEvents(page, [[316, 196]]);
        await waitFor(shown, 'the key bar');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
        assert.deepEqual(page.errors, []);
      } finally {
        await page.close();
      }
    });

test('the key bar types the keys it shows, and the prompt\'s field types the name', async () => {
  const reference = play(session.map(([tokens]) => tokens), web.work);
  assert.equal(reference.status, 3, reference.err);
  const page = await openPage(web.browser, web.server.url, {trace: true});
  try {
    // Shown by its button where the pointer is fine (and hidden by it; the
    // finger above showed it without a choice, so none is kept).
    assert.equal(await page.$eval('#key-bar', (bar) => bar.getClientRects().length), 0);
    await page.click('#key-bar-button');
    assert.ok(await page.$eval('#key-bar', (bar) => bar.getClientRects().length) > 0);
    await page.click('#key-bar-button');
    assert.equal(await page.$eval('#key-bar', (bar) => bar.getClientRects().length), 0);
    await page.click('#key-bar-button');
    for (const [token, [selector, label]] of Object.entries(bar)) {
      const button = await page.$eval(`#key-bar ${selector}`, (button) => {
        const box = button.getBoundingClientRect();
        return {text: button.textContent.trim(), width: box.width, height: box.height};
      });
      assert.equal(button.text, label, `the key bar's ${token}`);
      assert.ok(
          button.width >= 44 && button.height >= 44,
          `${token} is ${button.width} x ${button.height} CSS pixels`);
    }
    for (const [tokens, act] of session) {
      if (tokens.startsWith('snap:')) {
        const name = tokens.slice(5);
        await waitForScreen(page, rgbaOf(reference.screens[name]), name);
        if (name === 'prompt') {
          // The device's keyboard comes up with the field's focus.
          await waitFor(
              () => page.evaluate(() => document.activeElement.id === 'line'),
              'the focus in the text field');
        }
      } else {
        await act(page);
      }
    }
    const saved = fs.readFileSync(path.join(web.work, 'smile.txt'));
    await waitFor(async () => {
      const stored = await storedFile(page, 'smile.txt');
      return stored !== null && stored.equals(saved);
    }, 'the play host\'s smile.txt in the browser\'s storage');
    // The field goes with the prompt, and the screen has the keys again.
    assert.equal(await page.$eval('#prompt', (prompt) => prompt.hidden), true);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');

    // Break ends the run as Ctrl+Break does: the end's wait, then any key.
    await page.click(`#key-bar ${bar['Ctrl+Break'][0]}`);
    await waitFor(
        () => page.evaluate(() => window.zeboTrace.wait === 'endOfRun'), 'the end of the run');
    await page.click(`#key-bar ${bar.Space[0]}`);
    await waitFor(() => page.$eval('#ended', (ended) => !ended.hidden), 'the run\'s end');
    assert.deepEqual(page.errors, []);
  } finally {
    await page.close();
  }
});
