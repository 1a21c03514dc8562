// Image files for the page's tests, laid out here as each format's
// published description lays it out (PNG's chunks with node's zlib, GIF's
// LZW codes, BMP's and PCX's headers and rows), and PNGs read back the
// same way: nothing of them comes from ZEBO.
import zlib from 'node:zlib';

import {vgaPalette} from './play_host.mjs';

const crcTable = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'latin1');
  Buffer.from(data).copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

const signature = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);

// An 8-bit PNG of the pixels (one index, or red, green, blue, a pixel):
// indexed with the palette (entries of red, green, blue) and a tRNS of
// alphas when given, else RGB.
export function pngFile({width, height, pixels, palette = null, alphas = null}) {
  const channels = palette ? 1 : 3;
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = palette ? 3 : 2;
  const rows = Buffer.alloc(height * (1 + width * channels));
  for (let y = 0; y < height; y++) {
    // Each row filtered by Sub, to take the reader through a filter.
    const at = y * (1 + width * channels);
    rows[at] = 1;
    for (let i = 0; i < width * channels; i++) {
      const value = pixels[y * width * channels + i];
      const left = i >= channels ? pixels[y * width * channels + i - channels] : 0;
      rows[at + 1 + i] = (value - left) & 0xff;
    }
  }
  const parts = [signature, chunk('IHDR', header)];
  if (palette) parts.push(chunk('PLTE', Buffer.from(palette.flat())));
  if (alphas) parts.push(chunk('tRNS', Buffer.from(alphas)));
  parts.push(chunk('IDAT', zlib.deflateSync(rows)), chunk('IEND', Buffer.alloc(0)));
  return Buffer.concat(parts);
}

// A PNG read back: its size, colour type, palette, tRNS and (for 8-bit
// indexed, not interlaced) its indexes, with node's zlib.
export function readPng(bytes) {
  if (!bytes.subarray(0, 8).equals(signature)) throw new Error('not a PNG');
  const png = {palette: null, alphas: null, data: []};
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (crc32(bytes.subarray(at + 4, at + 8 + length)) !== bytes.readUInt32BE(at + 8 + length)) {
      throw new Error(`${type}: CRC error`);
    }
    if (type === 'IHDR') {
      Object.assign(png, {
        width: data.readUInt32BE(0),
        height: data.readUInt32BE(4),
        depth: data[8],
        colourType: data[9],
        interlace: data[12],
      });
    } else if (type === 'PLTE') {
      png.palette = [];
      for (let i = 0; i < length; i += 3) png.palette.push([data[i], data[i + 1], data[i + 2]]);
    } else if (type === 'tRNS') {
      png.alphas = Array.from(data);
    } else if (type === 'IDAT') {
      png.data.push(data);
    }
    at += 12 + length;
  }
  if (png.colourType === 3 && png.depth === 8 && png.interlace === 0) {
    const raw = zlib.inflateSync(Buffer.concat(png.data));
    png.indexes = Buffer.alloc(png.width * png.height);
    const stride = png.width + 1;
    let previous = Buffer.alloc(png.width);
    for (let y = 0; y < png.height; y++) {
      const filter = raw[y * stride];
      const row = Buffer.from(raw.subarray(y * stride + 1, (y + 1) * stride));
      for (let x = 0; x < png.width; x++) {
        const a = x > 0 ? row[x - 1] : 0;
        const b = previous[x];
        const c = x > 0 ? previous[x - 1] : 0;
        const p = a + b - c;
        const predictor = [
          0, a, b, (a + b) >> 1,
          Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a :
              Math.abs(p - b) <= Math.abs(p - c)                                   ? b :
                                                                                     c
        ][filter];
        row[x] = (row[x] + predictor) & 0xff;
      }
      row.copy(png.indexes, y * png.width);
      previous = row;
    }
  }
  delete png.data;
  return png;
}

// A GIF87a of indexes on a global table of 256 entries, its LZW codes all
// of 9 bits: each pixel a code of its own, and a clear code before the
// table would grow past 9 bits.
export function gifFile({width, height, pixels, palette}) {
  const out = [];
  const little16 = (v) => out.push(v & 0xff, v >> 8);
  out.push(...Buffer.from('GIF87a', 'latin1'));
  little16(width);
  little16(height);
  out.push(0xf7, 0, 0, ...palette.flat());
  out.push(0x2c);
  little16(0);
  little16(0);
  little16(width);
  little16(height);
  out.push(0, 8);
  const codes = [256];
  let sinceClear = 0;
  for (const pixel of pixels) {
    if (sinceClear === 250) {
      codes.push(256);
      sinceClear = 0;
    }
    codes.push(pixel);
    sinceClear++;
  }
  codes.push(257);
  const data = [];
  let buffer = 0;
  let bits = 0;
  for (const code of codes) {
    buffer |= code << bits;
    bits += 9;
    while (bits >= 8) {
      data.push(buffer & 0xff);
      buffer >>>= 8;
      bits -= 8;
    }
  }
  if (bits > 0) data.push(buffer & 0xff);
  for (let i = 0; i < data.length; i += 255) {
    const block = data.slice(i, i + 255);
    out.push(block.length, ...block);
  }
  out.push(0, 0x3b);
  return Buffer.from(out);
}

// An 8-bit BMP (BITMAPINFOHEADER, 256 entries of blue, green, red, 0), rows
// from the bottom up, each padded to 4 bytes.
export function bmpFile({width, height, pixels, palette}) {
  const stride = (width + 3) & ~3;
  const offset = 14 + 40 + 1024;
  const out = Buffer.alloc(offset + stride * height);
  out.write('BM', 0, 'latin1');
  out.writeUInt32LE(out.length, 2);
  out.writeUInt32LE(offset, 10);
  out.writeUInt32LE(40, 14);
  out.writeInt32LE(width, 18);
  out.writeInt32LE(height, 22);
  out.writeUInt16LE(1, 26);
  out.writeUInt16LE(8, 28);
  out.writeUInt32LE(stride * height, 34);
  palette.forEach(([r, g, b], i) => {
    out[54 + 4 * i] = b;
    out[55 + 4 * i] = g;
    out[56 + 4 * i] = r;
  });
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++)
      out[offset + (height - 1 - y) * stride + x] = pixels[y * width + x];
  }
  return out;
}

// An 8-bit PCX (version 5, one plane, run-length coded line by line),
// the palette after byte 12 at the end.
export function pcxFile({width, height, pixels, palette}) {
  const header = Buffer.alloc(128);
  header[0] = 10;
  header[1] = 5;
  header[2] = 1;
  header[3] = 8;
  header.writeUInt16LE(width - 1, 8);
  header.writeUInt16LE(height - 1, 10);
  header[65] = 1;
  header.writeUInt16LE(width + (width & 1), 66);
  const data = [];
  for (let y = 0; y < height; y++) {
    const line = Array.from(pixels.slice(y * width, (y + 1) * width));
    if (width & 1) line.push(0);
    for (let x = 0; x < line.length;) {
      let run = 1;
      while (x + run < line.length && line[x + run] === line[x] && run < 63) run++;
      if (run > 1 || line[x] >= 0xc0) data.push(0xc0 | run);
      data.push(line[x]);
      x += run;
    }
  }
  return Buffer.concat([header, Buffer.from(data), Buffer.from([12, ...palette.flat()])]);
}

// The VGA palette as 8-bit entries, widened as the format's readers take it.
export const vgaEntries = vgaPalette();
