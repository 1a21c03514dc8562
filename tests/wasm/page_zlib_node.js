// The page's zlib streams for the tests in WebAssembly under node, which
// has zlib itself: the same calls as the page's (page_imports.h), made at
// once instead of waited for.
mergeInto(LibraryManager.library, {
  $zeboTestZlib: {held: null},
  zebo_page_inflate__deps: ['$zeboTestZlib'],
  zebo_page_inflate: function(stream, length, most) {
    const zlib = require('zlib');
    const input = HEAPU8.slice(stream, stream + length);
    let out;
    try {
      out = zlib.inflateSync(input, {finishFlush: zlib.constants.Z_SYNC_FLUSH});
    } catch (error) {
      return -1;
    }
    zeboTestZlib.held = out.subarray(0, Math.min(out.length, most));
    return zeboTestZlib.held.length;
  },
  zebo_page_deflate__deps: ['$zeboTestZlib'],
  zebo_page_deflate: function(data, length) {
    zeboTestZlib.held = require('zlib').deflateSync(HEAPU8.slice(data, data + length));
    return zeboTestZlib.held.length;
  },
  zebo_page_take_zlib__deps: ['$zeboTestZlib'],
  zebo_page_take_zlib: function(out) {
    if (zeboTestZlib.held) HEAPU8.set(zeboTestZlib.held, out);
    zeboTestZlib.held = null;
  },
});
