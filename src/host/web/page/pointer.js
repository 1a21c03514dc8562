// The pointer on the screen: mouse, pen and fingers by one path (Pointer
// Events), mapped back through the canvas's scale and the 4:3 option to
// the screen's pixels and queued for the program, which turns them into
// the keys they stand for at its next key wait (host/pointer). The primary
// button paints (or does what the key bar's tool says), the secondary
// erases, the middle or Alt with the primary picks; a finger's tap, drag
// and still half second are told apart by the program as in the window.
// One pointer at a time: others that touch while it is down do nothing.
import {tools, touched} from './key_bar.js';
import {canvas} from './screen.js';
import {session} from './session.js';
import {trace, tracing} from './trace.js';

// The screen pixel under a point of the page; -1, -1 off the screen.
function screenPixel(event) {
  const box = canvas.getBoundingClientRect();
  const x = Math.floor(((event.clientX - box.left) * 320) / box.width);
  const y = Math.floor(((event.clientY - box.top) * 200) / box.height);
  return x >= 0 && x < 320 && y >= 0 && y < 200 ? [x, y] : [-1, -1];
}

// The one stroke under way: its pointer, and whether the program tells
// what its finger does.
let stroke = null;

function actionOf(event) {
  const {paint, erase, pick} = session.bridge.PointerAction;
  switch (event.button) {
    case 0:  // the primary button, a pen's tip, a finger
      if (event.altKey) return pick;
      return {paint, erase, pick}[tools.primary];
    case 1:
      return pick;
    case 2:  // the secondary button, a pen's barrel button
    case 5:  // a pen's eraser
      return erase;
    default:
      return null;
  }
}

canvas.addEventListener('pointerdown', (event) => {
  const bridge = session.bridge;
  // A middle press would scroll, a touch would become mouse events (and
  // so takes the keyboard's focus itself, but not from the prompt's field,
  // whose keyboard on the screen would go).
  if (event.button === 1 || event.pointerType === 'touch') event.preventDefault();
  if (event.pointerType === 'touch' && document.activeElement?.id !== 'line') {
    canvas.focus({preventScroll: true});
  }
  // Another pointer while one is down does nothing; the same one down
  // again has ended its stroke unseen (the browser took it away).
  if (!bridge || (stroke && stroke.id !== event.pointerId)) return;
  if (stroke) strokeEnds(event, true);
  const action = actionOf(event);
  if (action === null) return;
  if (tracing) trace.pointerAt = event.timeStamp;
  const [x, y] = screenPixel(event);
  const finger = event.pointerType === 'touch' && tools.primary === 'paint';
  stroke = {id: event.pointerId, finger};
  if (finger) {
    bridge.fingerDown(event.pointerId, x, y, event.timeStamp);
  } else {
    bridge.pointerDown(action, x, y);
  }
  try {
    canvas.setPointerCapture(event.pointerId);
  } catch (error) {
    // A pointer the browser does not know (made by a script): no capture.
  }
});

canvas.addEventListener('pointermove', (event) => {
  if (!stroke || event.pointerId !== stroke.id || !session.bridge) return;
  if (!stroke.finger && event.buttons === 0) {
    stroke = null;  // its button went up where the page could not see it
    return;
  }
  // Every sample the browser saw since the last event, so that a drag
  // paints what it passed through.
  const coalesced = event.getCoalescedEvents ? event.getCoalescedEvents() : [];
  for (const sample of coalesced.length ? coalesced : [event]) {
    const [x, y] = screenPixel(sample);
    if (stroke.finger) {
      session.bridge.fingerMove(stroke.id, x, y, sample.timeStamp);
    } else {
      session.bridge.pointerMove(x, y);
    }
  }
});

function strokeEnds(event, lost) {
  // Once the finger is off (the screen may move when the key bar comes).
  if (event.pointerType === 'touch') touched();
  if (!stroke || event.pointerId !== stroke.id) return;
  if (stroke.finger && session.bridge) {
    if (lost) {
      session.bridge.fingerLost(stroke.id, event.timeStamp);
    } else {
      session.bridge.fingerUp(stroke.id, event.timeStamp);
    }
  }
  stroke = null;
}

canvas.addEventListener('pointerup', (event) => strokeEnds(event, false));
canvas.addEventListener('pointercancel', (event) => strokeEnds(event, true));
canvas.addEventListener('contextmenu', (event) => event.preventDefault());

// The wheel: a notch away from the user is one up, towards one down. A
// wheel's event is at least a notch, however many pixels its browser makes
// of one (100 or 53 here, 3 lines there); a touch pad's small steps add up
// to a notch every 100 pixels.
let wheelSum = 0;
canvas.addEventListener('wheel', (event) => {
  event.preventDefault();
  if (!session.bridge || event.deltaY === 0) return;
  const delta = event.deltaY;
  let notches;
  if (event.deltaMode === 0 && Math.abs(delta) < 50) {
    if (Math.sign(delta) !== Math.sign(wheelSum)) wheelSum = 0;
    wheelSum += delta;
    notches = Math.trunc(wheelSum / 100);
    wheelSum -= notches * 100;
  } else {
    wheelSum = 0;
    const perNotch = [100, 3, 1][event.deltaMode] || 100;
    notches = Math.sign(delta) * Math.max(1, Math.round(Math.abs(delta) / perNotch));
  }
  if (notches !== 0) session.bridge.wheel(-notches);
}, {passive: false});
