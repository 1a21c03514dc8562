// The running program as the page's parts reach it: the module's side of
// the page (module_bridge.js), there once the program has started, and the
// key wait the program was last in. Until then the page's handlers have
// nobody to tell.
export const session = {
  bridge: null,
  // 'none', 'editMode', 'menuMode', 'lineEditor' or 'endOfRun'
  wait: 'none',
};
