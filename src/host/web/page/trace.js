// Times for the benchmarks (bench/web_figures.mjs): the first frame, and
// with ?trace in the address each key's and each pointer press's way to its
// frame, the last frame's time, a way to queue key words and pointer events
// without the browser's events, and for the tests a file that never ends
// and a hold on the pointer's queue.
// Nothing of the page is global but this (window.zeboTrace).
export const trace = {
  firstFrame: null,
  lastFrame: null,
  keyToFrame: [],
  keyAt: null,
  pointerToFrame: [],
  pointerAt: null,
  wait: 'none',  // the key wait the program was last in (session.js)
};
export const tracing = new URLSearchParams(location.search).has('trace');
window.zeboTrace = trace;

// The program's ways in for measuring, once it has started.
export function offerToBenchmarks(bridge) {
  if (tracing) {
    trace.bench = {
      idle: bridge.idle,
      queueKeyWords: bridge.queueKeyWords,
      endlessFile: bridge.endlessFile,
      pointerDown: bridge.pointerDown,
      pointerMove: bridge.pointerMove,
      wheel: bridge.wheel,
      holdPointer: bridge.holdPointer,
      queuedPointer: bridge.queuedPointer,
      helpText: bridge.helpText,
    };
  }
}
