// The page functions that the web host calls (page_imports.h), each handed
// on to the page's side of the module (module_bridge.js). The waits suspend
// the program with Asyncify until the page wakes it.
mergeInto(LibraryManager.library, {
  zebo_page_attach: function(signals, host) {
    zeboBridge.attach(signals, host);
  },
  zebo_page_open_display: function() {
    zeboBridge.openDisplay();
  },
  zebo_page_draw: function(rgba) {
    zeboBridge.draw(rgba);
  },
  zebo_page_close_display: function() {
    zeboBridge.closeDisplay();
  },
  zebo_page_take_keys: function(words, capacity) {
    return zeboBridge.takeKeys(words, capacity);
  },
  zebo_page_take_pointer: function(events, capacity) {
    return zeboBridge.takePointer(events, capacity);
  },
  zebo_page_waiting: function(wait) {
    zeboBridge.waiting(wait);
  },
  zebo_page_wait__deps: ['$Asyncify'],
  zebo_page_wait: function(limit) {
    return Asyncify.handleSleep((wakeUp) => zeboBridge.waitForInput(limit, wakeUp));
  },
  zebo_page_yield__deps: ['$Asyncify'],
  zebo_page_yield: function() {
    return Asyncify.handleSleep((wakeUp) => zeboBridge.giveTurn(wakeUp));
  },
  zebo_page_sync_files__deps: ['$Asyncify'],
  zebo_page_sync_files: function() {
    return Asyncify.handleSleep((wakeUp) => zeboBridge.syncFolder(wakeUp));
  },
  zebo_page_await_run_again__deps: ['$Asyncify'],
  zebo_page_await_run_again: function() {
    return Asyncify.handleSleep((wakeUp) => zeboBridge.runEnded(wakeUp));
  },
  zebo_page_inflate__deps: ['$Asyncify'],
  zebo_page_inflate: function(stream, length, most) {
    return Asyncify.handleSleep((wakeUp) => zeboBridge.inflate(stream, length, most, wakeUp));
  },
  zebo_page_deflate__deps: ['$Asyncify'],
  zebo_page_deflate: function(data, length) {
    return Asyncify.handleSleep((wakeUp) => zeboBridge.deflate(data, length, wakeUp));
  },
  zebo_page_take_zlib: function(out) {
    zeboBridge.takeZlib(out);
  },
  zebo_page_take_png_request: function(path, capacity, scale) {
    return zeboBridge.takePngRequest(path, capacity, scale);
  },
  zebo_page_png_made: function(png, length, failure, failureLength) {
    zeboBridge.pngMade(png, length, failure, failureLength);
  },
  zebo_page_take_start_file: function(path, capacity) {
    return zeboBridge.takeStartFile(path, capacity);
  },
  zebo_page_console: function(text, length) {
    zeboBridge.consoleText(UTF8ToString(text, length));
  },
  zebo_page_diagnostic: function(text, length) {
    zeboBridge.diagnostic(UTF8ToString(text, length));
  },
  zebo_page_bell: function() {
    zeboBridge.bell();
  },
  zebo_page_picture_status: function(fileName, length, unsaved) {
    zeboBridge.pictureStatus(UTF8ToString(fileName, length), unsaved !== 0);
  },
});
