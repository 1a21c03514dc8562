#!/usr/bin/env python3
# Compares what an X server shows in a window with a play host snapshot.
#
# The screen comes from Xvfb's -fbdir file (an XWD image of the whole
# screen, which the server keeps up to date). The window's picture is
# scaled back by the whole-number scale, and each PC pixel must be a solid
# block of the colour that the snapshot's palette index has in the standard
# VGA palette, each 6-bit component widened to 8 bits by repeating its top
# bits. The comparison is retried until it matches or time runs out, since
# the window may still be drawing.
#
# Usage: compare_window.py SCREEN_XWD SNAPSHOT_RAW X Y SCALE [TIMEOUT_S [tall]]
# With "tall" the window shows the picture at 4:3 (240 * SCALE rows).
#        compare_window.py bars SCREEN_XWD X Y WIDTH HEIGHT PX PY PW PH
# checks that the window is black outside the picture's rectangle.
import struct
import sys
import time

WIDTH, HEIGHT = 320, 200
# How much longer than the given bound a comparison may be retried.
PATIENCE = 4


def vga_palette():
    """The VGA default palette, 256 (r, g, b) of 6 bits."""
    pal = [(0, 0, 0), (0, 0, 42), (0, 42, 0), (0, 42, 42), (42, 0, 0), (42, 0, 42),
           (42, 21, 0), (42, 42, 42), (21, 21, 21), (21, 21, 63), (21, 63, 21),
           (21, 63, 63), (63, 21, 21), (63, 21, 63), (63, 63, 21), (63, 63, 63)]
    pal += [(g, g, g) for g in (0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63)]
    blocks = [(0, 16, 31, 47, 63), (31, 39, 47, 55, 63), (45, 49, 54, 58, 63),
              (0, 7, 14, 21, 28), (14, 17, 21, 24, 28), (20, 22, 24, 26, 28),
              (0, 4, 8, 12, 16), (8, 10, 12, 14, 16), (11, 12, 13, 15, 16)]
    hues = [(0, 0, 4), (1, 0, 4), (2, 0, 4), (3, 0, 4), (4, 0, 4), (4, 0, 3), (4, 0, 2),
            (4, 0, 1), (4, 0, 0), (4, 1, 0), (4, 2, 0), (4, 3, 0), (4, 4, 0), (3, 4, 0),
            (2, 4, 0), (1, 4, 0), (0, 4, 0), (0, 4, 1), (0, 4, 2), (0, 4, 3), (0, 4, 4),
            (0, 3, 4), (0, 2, 4), (0, 1, 4)]
    for levels in blocks:
        pal += [(levels[r], levels[g], levels[b]) for r, g, b in hues]
    pal += [(0, 0, 0)] * 8
    assert len(pal) == 256
    return pal


def widen(v):
    return (v << 2) | (v >> 4)


def read_xwd(path):
    """(width, height, pixel function (x, y) -> (r, g, b)) of an XWD file."""
    data = open(path, 'rb').read()
    fields = struct.unpack('>25I', data[:100])
    header_size, version, pixmap_format, depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    ncolors = fields[19]
    if version != 7 or pixmap_format != 2 or bits_per_pixel != 32:
        raise SystemExit(f'unexpected XWD image: version {version}, format {pixmap_format}, '
                         f'{bits_per_pixel} bits per pixel')
    start = header_size + 12 * ncolors
    endian = '<' if byte_order == 0 else '>'

    def shift_of(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [shift_of(m) for m in masks]

    def pixel(x, y):
        offset = start + y * bytes_per_line + 4 * x
        (value,) = struct.unpack_from(endian + 'I', data, offset)
        return tuple((value & m) >> s for m, s in zip(masks, shifts))

    return width, height, pixel


def window_rows(screen_path, left, top, scale, rows):
    """The window's rows as PC pixels: each a tuple of 320 colours, or None
    where a PC pixel is not one solid colour across its scale columns."""
    width, height, pixel = read_xwd(screen_path)
    if left + WIDTH * scale > width or top + rows > height:
        raise SystemExit('the window lies outside the screen')
    result = []
    for y in range(rows):
        row = []
        for x in range(WIDTH):
            colours = {pixel(left + x * scale + dx, top + y) for dx in range(scale)}
            row.append(colours.pop() if len(colours) == 1 else None)
        result.append(tuple(row))
    return result


def expected_rows(raw_path):
    snapshot = open(raw_path, 'rb').read()
    if len(snapshot) != WIDTH * HEIGHT:
        raise SystemExit(f'{raw_path}: {len(snapshot)} bytes, not {WIDTH * HEIGHT}')
    colours = [tuple(widen(c) for c in rgb) for rgb in vga_palette()]
    return [tuple(colours[i] for i in snapshot[y * WIDTH:(y + 1) * WIDTH])
            for y in range(HEIGHT)]


def compare_square(screen_path, raw_path, left, top, scale):
    """The differences (x, y, sub-row, window colour, expected colour)."""
    expected = expected_rows(raw_path)
    got = window_rows(screen_path, left, top, scale, HEIGHT * scale)
    wrong = []
    for y in range(HEIGHT):
        for dy in range(scale):
            row = got[y * scale + dy]
            for x in range(WIDTH):
                if row[x] != expected[y][x]:
                    wrong.append((x, y, dy, row[x], expected[y][x]))
    return wrong


def compare_tall(screen_path, raw_path, left, top, scale):
    """With tall pixels the 200 rows are stretched to 240 * scale window
    rows, each PC row shown on 2 or 3 window rows (at scale 2) in order.
    Returns a list with one complaint, or nothing."""
    expected = expected_rows(raw_path)
    rows = 240 * scale
    got = window_rows(screen_path, left, top, scale, rows)
    shortest, longest = rows // HEIGHT, -(-rows // HEIGHT)
    # Which PC rows each window row could be.
    def shows(window_row, pc_row):
        return got[window_row] == expected[pc_row]
    # States: (PC row shown, how many window rows it has had so far).
    states = {(0, 1)} if shows(0, 0) else set()
    for wy in range(1, rows):
        following = set()
        for row, run in states:
            if run < longest and shows(wy, row):
                following.add((row, run + 1))
            if run >= shortest and row + 1 < HEIGHT and shows(wy, row + 1):
                following.add((row + 1, 1))
        if not following:
            return [f'window row {wy} continues no stretch of the PC rows']
        states = following
    if not any(row == HEIGHT - 1 and run >= shortest for row, run in states):
        return ['the window rows do not end with the last PC row']
    return []


def check_bars(screen_path, left, top, width, height, picture):
    """Every window pixel outside the picture rectangle (x, y, w, h, in
    window coordinates) must be black. Returns the first one that is not."""
    _, _, pixel = read_xwd(screen_path)
    px, py, pw, ph = picture
    for y in range(height):
        for x in range(width):
            if px <= x < px + pw and py <= y < py + ph:
                continue
            colour = pixel(left + x, top + y)
            if colour != (0, 0, 0):
                return (x, y, colour)
    return None


def shows_help(screen_path, left, top, scale, tall):
    rows = window_rows(screen_path, left, top, scale, (240 if tall else 200) * scale)
    height = len(rows)
    def pc_row(y):  # a window row that shows PC row y
        return rows[min(height - 1, (2 * y + 1) * height // 400)]
    colours = [tuple(widen(c) for c in rgb) for rgb in vga_palette()]
    black, yellow = colours[0], colours[14]
    # The heading is drawn over the strip: no pixel of the strip's own
    # colours is left in its rows.
    strip_covered = not any(pc_row(2)[x] == colours[x] for x in range(1, 248)
                            if colours[x] not in (black, yellow))
    heading = sum(pc_row(y).count(yellow) for y in range(8))
    return strip_covered and heading >= 50


def main():
    if sys.argv[1] == 'help':
        screen_path = sys.argv[2]
        left, top, scale = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
        # Stretched for a loaded machine, as below.
        timeout_s = PATIENCE * (float(sys.argv[6]) if len(sys.argv) > 6 else 10.0)
        tall = len(sys.argv) > 7 and sys.argv[7] == 'tall'
        deadline = time.monotonic() + timeout_s
        while not shows_help(screen_path, left, top, scale, tall):
            if time.monotonic() > deadline:
                print('the window does not show the help')
                return 1
            time.sleep(0.2)
        print('the window shows the help')
        return 0
    if sys.argv[1] == 'bars':
        # compare_window.py bars SCREEN_XWD X Y WIDTH HEIGHT PX PY PW PH
        numbers = [int(a) for a in sys.argv[3:11]]
        wrong = check_bars(sys.argv[2], *numbers[:4], numbers[4:])
        if wrong:
            print(f'window pixel ({wrong[0]}, {wrong[1]}) outside the picture is {wrong[2]}')
            return 1
        print('the window is black around the picture')
        return 0
    screen_path, raw_path = sys.argv[1], sys.argv[2]
    left, top, scale = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    # Only a window that never shows the screen runs into the bound, so it
    # is stretched for a loaded machine, as the shell helpers' are.
    timeout_s = PATIENCE * (float(sys.argv[6]) if len(sys.argv) > 6 else 10.0)
    tall = len(sys.argv) > 7 and sys.argv[7] == 'tall'
    deadline = time.monotonic() + timeout_s
    while True:
        if tall:
            wrong = compare_tall(screen_path, raw_path, left, top, scale)
        else:
            wrong = compare_square(screen_path, raw_path, left, top, scale)
        if not wrong:
            print(f'window matches {raw_path}')
            return 0
        if time.monotonic() > deadline:
            break
        time.sleep(0.2)
    if tall:
        print(f'the window does not show {raw_path} at 4:3: {wrong[0]}')
        return 1
    print(f'{len(wrong)} window pixels differ from {raw_path}, the first ones:')
    for x, y, dy, got, expected in wrong[:10]:
        print(f'  PC pixel ({x}, {y}), window sub-row {dy}: window {got}, expected {expected}')
    return 1


if __name__ == '__main__':
    sys.exit(main())
