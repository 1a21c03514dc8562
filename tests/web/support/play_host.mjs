// The play host, the proved reference: the same keys as a key script for
// the native `zebo --play`, its raw snapshots, and those snapshots as the
// RGBA pixels a canvas shows, through the VGA palette as the design gives
// it (6-bit components widened to 8 bits, as the snapshots carry them).
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export const zebo = path.resolve(process.env.ZEBO_PLAY_HOST || 'zebo');

// The standard VGA palette of mode 13h, from its published values, each
// component widened to 8 bits as the snapshots carry them.
export function vgaPalette() {
  const colours = [
    [0, 0, 0],
    [0, 0, 42],
    [0, 42, 0],
    [0, 42, 42],
    [42, 0, 0],
    [42, 0, 42],
    [42, 21, 0],
    [42, 42, 42],
    [21, 21, 21],
    [21, 21, 63],
    [21, 63, 21],
    [21, 63, 63],
    [63, 21, 21],
    [63, 21, 63],
    [63, 63, 21],
    [63, 63, 63],
  ];
  for (const grey of [0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63]) {
    colours.push([grey, grey, grey]);
  }
  const levels = [
    [0, 16, 31, 47, 63],
    [31, 39, 47, 55, 63],
    [45, 49, 54, 58, 63],
    [0, 7, 14, 21, 28],
    [14, 17, 21, 24, 28],
    [20, 22, 24, 26, 28],
    [0, 4, 8, 12, 16],
    [8, 10, 12, 14, 16],
    [11, 12, 13, 15, 16],
  ];
  const hues = [
    [0, 0, 4], [1, 0, 4], [2, 0, 4], [3, 0, 4], [4, 0, 4], [4, 0, 3], [4, 0, 2], [4, 0, 1],
    [4, 0, 0], [4, 1, 0], [4, 2, 0], [4, 3, 0], [4, 4, 0], [3, 4, 0], [2, 4, 0], [1, 4, 0],
    [0, 4, 0], [0, 4, 1], [0, 4, 2], [0, 4, 3], [0, 4, 4], [0, 3, 4], [0, 2, 4], [0, 1, 4],
  ];
  for (const l of levels) {
    for (const [r, g, b] of hues) colours.push([l[r], l[g], l[b]]);
  }
  while (colours.length < 256) colours.push([0, 0, 0]);
  const widen = (v) => (v << 2) | (v >> 4);
  return colours.map(([r, g, b]) => [widen(r), widen(g), widen(b)]);
}

const palette = vgaPalette();

export function rgbaOf(raw) {
  if (raw.length !== 64000) throw new Error(`a raw snapshot of ${raw.length} bytes`);
  const rgba = Buffer.alloc(64000 * 4);
  for (let i = 0; i < 64000; i++) {
    const [r, g, b] = palette[raw[i]];
    rgba[4 * i] = r;
    rgba[4 * i + 1] = g;
    rgba[4 * i + 2] = b;
    rgba[4 * i + 3] = 255;
  }
  return rgba;
}

// Runs the tokens through `zebo --play` in directory (its current folder,
// where typed names land), with the file `file` opened at the start when
// given, as `zebo FILE` opens it, and its rescue store under `state` when
// given (else in a folder of its own that goes with the run). Each
// snap:NAME becomes a raw snapshot, returned by name; `final` is the screen
// as the run stopped.
export function play(tokens, directory, {file, state} = {}) {
  const snaps = fs.mkdtempSync(path.join(os.tmpdir(), 'zebo-snaps-'));
  const script =
      tokens
          .map(
              (token) =>
                  (token.startsWith('snap:') ? `snap:${snaps}/${token.slice(5)}.raw` : token))
          .join('\n');
  fs.writeFileSync(path.join(snaps, 'keys.txt'), script + '\n');
  const run = spawnSync(
      zebo,
      [
        '--play', path.join(snaps, 'keys.txt'), '--snap', path.join(snaps, 'final.raw'),
        ...(file === undefined ? [] : [file])
      ],
      {
        cwd: directory,
        env: {...process.env, XDG_STATE_HOME: state ?? path.join(snaps, 'state')},
      });
  if (run.error) throw run.error;
  const screens = {};
  for (const file of fs.readdirSync(snaps)) {
    if (file.endsWith('.raw')) screens[file.slice(0, -4)] = fs.readFileSync(path.join(snaps, file));
  }
  fs.rmSync(snaps, {recursive: true, force: true});
  return {status: run.status, out: run.stdout, err: run.stderr.toString(), screens};
}
