// The program's waits on the page's side (a --pre-js of the module, see
// module_bridge.js): a key wait that the page's input ends, a turn for the
// browser during long work, and for measuring a promise of the next time
// the program has nothing left to do.
function makeZeboWaits(hub) {
  'use strict';

  let waker = null;  // resumes the program's key wait
  let wakeTimer = 0;
  const idleWaiters = [];  // for measuring: see idle()
  const turn = new MessageChannel();
  let turnWaiter = null;
  turn.port1.onmessage = () => {
    const resume = turnWaiter;
    turnWaiter = null;
    if (resume) resume();
  };

  // Resumes a waiting program, after the handler that has input for it has
  // returned (no compiled code may be on the stack when it resumes).
  function wake() {
    if (!waker) return;
    const resume = waker;
    waker = null;
    clearTimeout(wakeTimer);
    queueMicrotask(resume);
  }

  function waitForInput(limit, wakeUp) {
    if (hub.inputWaiting()) {
      wakeUp();
      return;
    }
    waker = wakeUp;
    if (limit >= 0) wakeTimer = setTimeout(wake, limit);
    for (const resolve of idleWaiters.splice(0)) resolve();
  }

  // One turn for the browser: drawing, key events, a Break click. A message
  // to ourselves comes back after the tasks already waiting, without the
  // clamping that timers get.
  function giveTurn(wakeUp) {
    turnWaiter = wakeUp;
    turn.port2.postMessage(0);
  }

  // For measuring (bench/web_figures.mjs): resolves when the program next
  // waits for a key with none waiting, that is when it has done all it had
  // to do.
  function idle() {
    return new Promise((resolve) => idleWaiters.push(resolve));
  }

  return {wake, waitForInput, giveTurn, idle};
}
