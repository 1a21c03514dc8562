// Times for the benchmarks (bench/web_figures.mjs): the first frame, and
// with ?trace in the address each key's way to its frame, a way to queue
// key words and pointer events without the browser's events, and for the
// tests a file that never ends.
// Nothing of the page is global but this (window.zeboTrace).
export const trace = {
  firstFrame: null,
  keyToFrame: [],
  keyAt: null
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
    };
  }
}
