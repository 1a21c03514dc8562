// The keys on the page's side (a --pre-js of the module, see
// module_bridge.js): key events translated by the compiled key table into
// the queue of key words the program takes from, the break request,
// characters typed by their code with Alt and the keypad, and the queue of
// pointer events that the program turns into the keys they stand for.
function makeZeboKeys(hub, wake, bell) {
  'use strict';

  // zebo_translate_key's actions, as KeyAction in browser_keys.h.
  const Action = {
    none: 0,
    swallow: 1,
    word: 2,
    breakRequest: 3,
    screenshot: 4,
    toggleFullscreen: 5,
    bell: 6,
    altDigit: 7,
  };

  // HEAPU32 index of WebHost::Signals, and its words by their place (as
  // web_host.cpp checks them).
  let signals = 0;
  const Signal = {
    keysQueued: 0,
    breakPending: 1,
    pointerQueued: 2,
    endRequested: 3,
    pngRequested: 4,
  };
  let keys = [];      // key words (character | scan << 8) the program has not taken
  let keysTaken = 0;  // how many of those it has taken
  // Pointer events the program has not taken, each with how many key words
  // had been queued before it, so that the program takes both in order.
  let pointer = [];
  let keysQueuedInAll = 0;
  let keysTakenInAll = 0;
  let pointerHeld = false;  // for testing: see holdPointer()
  let altCode = null;       // a character code typed with Alt and the keypad

  function attach(address) {
    signals = address >> 2;
  }

  function signalled(signal) {
    return HEAPU32[signals + signal] !== 0;
  }

  function inputWaiting() {
    return keys.length > keysTaken || (pointer.length > 0 && !pointerHeld) ||
        (signals &&
         (signalled(Signal.breakPending) || signalled(Signal.endRequested) ||
          signalled(Signal.pngRequested)));
  }

  // Sets the word, which the program reads without a call into the page,
  // and wakes it from its wait.
  function raise(signal) {
    if (signals) HEAPU32[signals + signal] = 1;
    wake();
  }

  function keysQueued() {
    raise(Signal.keysQueued);
  }

  function pushKey(word) {
    keys.push(word);
    keysQueuedInAll++;
    keysQueued();
  }

  function requestBreak() {
    raise(Signal.breakPending);
  }

  // The run is to end as a closed window ends it (the picture kept first),
  // for the files panel's Open.
  function requestEnd() {
    raise(Signal.endRequested);
  }

  // The files panel asks the program for a PNG (bridge_images.js), which
  // it makes in its next wait.
  function requestPng() {
    raise(Signal.pngRequested);
  }

  function takeKeys(words, capacity) {
    // Not past a pointer event: the program takes that first.
    const beforePointer = pointer.length ? pointer[0].before - keysTakenInAll : Infinity;
    const count = Math.min(capacity, keys.length - keysTaken, beforePointer);
    for (let i = 0; i < count; i++) {
      HEAPU16[(words >> 1) + i] = keys[keysTaken + i];
    }
    keysTaken += count;
    keysTakenInAll += count;
    if (keysTaken === keys.length) {
      keys = [];
      keysTaken = 0;
      HEAPU32[signals + Signal.keysQueued] = 0;
    }
    return count;
  }

  function translate(code, key, flags) {
    const top = stackSave();
    try {
      return _zebo_translate_key(allocateUTF8OnStack(code), allocateUTF8OnStack(key), flags) >>> 0;
    } finally {
      stackRestore(top);
    }
  }

  // A keydown on the screen; true when the program takes the key (then the
  // browser must not act on it).
  function keyDown(event) {
    const flags = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
        (event.getModifierState('AltGraph') ? 8 : 0) |
        (event.getModifierState('NumLock') ? 16 : 0) | (event.repeat ? 32 : 0);
    return press(event.code, event.key, flags) !== Action.none;
  }

  // A key pressed without a key event: the key bar's keys and what the
  // prompt's text field types. code and key as KeyboardEvent has them
  // (code '' for a character alone), flags as keyDown's. The same table
  // decides, so a character goes in as code page 437 as a typed one does.
  // True when a key word went in (not for a character that rang the bell).
  function pressKey(code, key, flags = 0) {
    return press(code, key, flags) === Action.word;
  }

  // What the key table made of a key, done; gives its action.
  function press(code, typed, flags) {
    // A character that arrives decomposed (e and a combining accent) has
    // a code page 437 code only once composed.
    const key = typed.length > 1 ? typed.normalize('NFC') : typed;
    const outcome = translate(code, key, flags);
    const action = (outcome >>> 16) & 0xff;
    switch (action) {
      case Action.none:
        break;
      case Action.word:
        pushKey(outcome & 0xffff);
        break;
      case Action.breakRequest:
        requestBreak();
        break;
      case Action.screenshot:
        hub.tell('screenshot');
        break;
      case Action.toggleFullscreen:
        hub.tell('toggleFullscreen');
        break;
      case Action.bell:
        bell();
        break;
      case Action.altDigit:
        altCode = ((altCode || 0) * 10 + (outcome >>> 24)) % 256;
        break;
    }
    return action;
  }

  // Alt going up ends a character typed by its code; code 0 gives nothing.
  function keyUp(event) {
    if (event.key === 'Alt' && altCode !== null) {
      if (altCode !== 0) pushKey(altCode);
      altCode = null;
    }
  }

  function focusLost() {
    altCode = null;
  }

  // --- The pointer. The page hands in what a button, a finger or a tool
  // did at a pixel of the 320 x 200 screen (its own coordinates mapped back
  // first; -1, -1 for off the screen), and the program turns it into the
  // keys it stands for at its next key wait (host/pointer/pointer_translator.h).
  // A stroke is pointerDown and then pointerMove for every sample; the wheel
  // is notches away from the user, negative towards.

  const PointerAction = {paint: 0, erase: 1, pick: 2};

  // at: the event's time (its timeStamp, on performance.now()'s clock),
  // which tells a finger's tap from its long press.
  function pushPointer(kind, a, b, c, at = performance.now()) {
    pointer.push({before: keysQueuedInAll, event: [kind, a, b, c, at]});
    raise(Signal.pointerQueued);
  }

  function pointerDown(action, x, y) {
    pushPointer(0, action, x, y);
  }

  function pointerMove(x, y) {
    pushPointer(1, 0, x, y);
  }

  function wheel(notches) {
    if (notches) pushPointer(2, 0, notches, 0);
  }

  // A finger, by its pointerId: the program tells a tap, a drag and a long
  // press apart (host/pointer/touch_gesture.h).
  function fingerDown(finger, x, y, at) {
    pushPointer(3, finger, x, y, at);
  }

  function fingerMove(finger, x, y, at) {
    pushPointer(4, finger, x, y, at);
  }

  function fingerUp(finger, at) {
    pushPointer(5, finger, 0, 0, at);
  }

  function fingerLost(finger, at) {
    pushPointer(6, finger, 0, 0, at);
  }

  // The events whose earlier key words the program has all taken.
  function takePointer(events, capacity) {
    if (pointerHeld) return 0;
    let count = 0;
    while (count < capacity && count < pointer.length && pointer[count].before <= keysTakenInAll) {
      for (let i = 0; i < 5; i++) HEAPF64[(events >> 3) + 5 * count + i] = pointer[count].event[i];
      count++;
    }
    pointer = pointer.slice(count);
    if (pointer.length === 0) HEAPU32[signals + Signal.pointerQueued] = 0;
    return count;
  }

  // For testing: pointer events wait in the queue until let go, so that a
  // finger's events reach the program together, judged by their own
  // times however slowly the browser delivered them.
  function holdPointer(held) {
    pointerHeld = held;
    if (!held && pointer.length) wake();
  }

  // For testing: the kinds of the pointer events queued (as takePointer
  // hands them over), to see that all of a held finger's are there.
  function queuedPointer() {
    return pointer.map((queued) => queued.event[0]);
  }

  // For measuring (bench/web_figures.mjs): key words straight into the
  // queue, as many as a benchmark likes, without key events in between.
  function queueKeyWords(words) {
    for (const word of words) keys.push(word);
    keysQueuedInAll += words.length;
    keysQueued();
  }

  return {
    attach,
    inputWaiting,
    takeKeys,
    keyDown,
    keyUp,
    focusLost,
    requestBreak,
    requestEnd,
    requestPng,
    queueKeyWords,
    pressKey,
    PointerAction,
    pointerDown,
    pointerMove,
    wheel,
    fingerDown,
    fingerMove,
    fingerUp,
    fingerLost,
    takePointer,
    holdPointer,
    queuedPointer,
  };
}
