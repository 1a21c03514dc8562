// The images on the page's side (a --pre-js of the module, see
// module_bridge.js): the browser's zlib streams, which the program waits
// for while they work, and the files panel's Download PNG, which the
// program makes in its next wait.
function makeZeboImages(requestPng) {
  'use strict';

  let held = null;  // what the last inflate or deflate made, for zebo_page_take_zlib

  // The whole of a stream's output, or, with most, no more than most bytes
  // of it (the stream is cancelled there); null when the stream failed
  // before giving that much.
  async function streamed(bytes, transform, most = Infinity) {
    const reader = new Blob([bytes]).stream().pipeThrough(transform).getReader();
    const parts = [];
    let length = 0;
    try {
      while (length < most) {
        const {done, value} = await reader.read();
        if (done) break;
        parts.push(value);
        length += value.length;
      }
    } catch (error) {
      if (length < most) return null;
    }
    if (length >= most) reader.cancel().catch(() => {});
    const out = new Uint8Array(Math.min(length, most));
    let at = 0;
    for (const part of parts) {
      const taken = part.subarray(0, out.length - at);
      out.set(taken, at);
      at += taken.length;
    }
    return out;
  }

  // Resumes the program with the length of what the stream made, or -1,
  // once no compiled code is on the stack.
  function finish(made, wakeUp) {
    made.then(
        (bytes) => {
          held = bytes;
          wakeUp(bytes ? bytes.length : -1);
        },
        () => {
          held = null;
          wakeUp(-1);
        });
  }

  function inflate(stream, length, most, wakeUp) {
    const bytes = HEAPU8.slice(stream, stream + length);
    finish(streamed(bytes, new DecompressionStream('deflate'), most), wakeUp);
  }

  function deflate(data, length, wakeUp) {
    const bytes = HEAPU8.slice(data, data + length);
    finish(streamed(bytes, new CompressionStream('deflate')), wakeUp);
  }

  function takeZlib(out) {
    if (held) HEAPU8.set(held, out);
    held = null;
  }

  // --- Download PNG: one asked for at a time, in order.

  const asked = [];  // {path, scale, resolve, reject}

  // A promise of the PNG's bytes; fails with why there is none.
  function askPng(path, scale) {
    return new Promise((resolve, reject) => {
      asked.push({path, scale, resolve, reject});
      if (asked.length === 1) requestPng();
    });
  }

  function takePngRequest(path, capacity, scale) {
    const request = asked[0];
    if (!request) return -1;
    if (lengthBytesUTF8(request.path) >= capacity) {
      pngMade(0, 0, 0, 0);
      return -1;
    }
    HEAP32[scale >> 2] = request.scale;
    return stringToUTF8(request.path, path, capacity);
  }

  function pngMade(png, length, failure, failureLength) {
    const request = asked.shift();
    if (!request) return;
    if (length > 0) {
      request.resolve(HEAPU8.slice(png, png + length));
    } else {
      request.reject(new Error(
          failureLength > 0 ? UTF8ToString(failure, failureLength) : 'the name is too long'));
    }
    if (asked.length > 0) requestPng();
  }

  return {
    inflate,
    deflate,
    takeZlib,
    askPng,
    takePngRequest,
    pngMade,
    pngAsked: () => asked.length > 0,
  };
}
