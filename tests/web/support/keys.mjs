// Key-script tokens typed into the page as real key events: the names the
// play host reads, pressed as a US keyboard would; and Ctrl+ScrollLock, the
// page's other key for Ctrl+Break, which the play host has no name for.
const named = {
  Enter: 'Enter',
  Esc: 'Escape',
  Space: 'Space',
  Tab: 'Tab',
  Backspace: 'Backspace',
  Up: 'ArrowUp',
  Down: 'ArrowDown',
  Left: 'ArrowLeft',
  Right: 'ArrowRight',
  Home: 'Home',
  End: 'End',
  Del: 'Delete',
  Ins: 'Insert',
  PgUp: 'PageUp',
  PgDn: 'PageDown',
};
for (let n = 1; n <= 12; n++) named[`F${n}`] = `F${n}`;

// The keys pressed with Control for a break.
const breaks = {
  'Ctrl+Break': 'Pause',
  'Ctrl+ScrollLock': 'ScrollLock',
};

export async function pressToken(page, token) {
  if (breaks[token]) {
    await page.keyboard.down('Control');
    await page.keyboard.press(breaks[token]);
    await page.keyboard.up('Control');
  } else if (token.startsWith('"') && token.endsWith('"') && token.length >= 2) {
    for (const character of token.slice(1, -1)) await page.keyboard.press(character);
  } else if (named[token]) {
    await page.keyboard.press(named[token]);
  } else if (token.length === 1) {
    await page.keyboard.press(token);
  } else {
    throw new Error(`no key for the token ${token}`);
  }
}

// Types the tokens; at each snap:NAME, first waits until the page shows
// what the play host's snapshot NAME shows (check(name) does that).
export async function drive(page, tokens, check) {
  for (const token of tokens) {
    if (token.startsWith('snap:')) {
      await check(token.slice(5));
    } else {
      await pressToken(page, token);
    }
  }
}

export function repeat(token, times) {
  return Array(times).fill(token);
}
