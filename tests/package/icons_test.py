#!/usr/bin/env python3
"""The PNG icons are the SVG icon drawn at their sizes.

Each data/icons/SIZE.png must be SIZE x SIZE and show, pixel for pixel, the
grid of square cells that data/org.zebo.zebo.svg paints (its rects, in
order, over a 16 x 16 view box) scaled to SIZE, without smoothing: a pixel
takes the colour of the cell under its centre. Where that centre falls
exactly on the line between two cells (sizes that are no multiple of 16),
either cell's colour is right. So a set left behind after a change to the
SVG, or drawn blurred, fails.

    icons_test.py SOURCE_DIR
"""
import re
import struct
import sys
import zlib
from pathlib import Path

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def svg_cells(svg_text):
    """The view box's size and its cells' colours, [row][column] -> (r, g, b)."""
    view = re.search(r'viewBox="0 0 (\d+) (\d+)"', svg_text)
    assert view and view.group(1) == view.group(2), "the icon's view box is not square"
    side = int(view.group(1))
    cells = [[None] * side for _ in range(side)]
    for rect in re.finditer(r"<rect\b([^>]*)/>", svg_text):
        attributes = dict(re.findall(r'(\w+)="([^"]*)"', rect.group(1)))
        x, y = int(attributes.get("x", "0")), int(attributes.get("y", "0"))
        w, h = int(attributes["width"]), int(attributes["height"])
        fill = attributes["fill"]
        assert re.fullmatch(r"#[0-9a-fA-F]{6}", fill), f"fill {fill}"
        colour = tuple(int(fill[i:i + 2], 16) for i in (1, 3, 5))
        for row in range(y, y + h):
            for column in range(x, x + w):
                cells[row][column] = colour
    assert all(all(cell is not None for cell in row) for row in cells), "a cell is left unpainted"
    return side, cells


def png_pixels(data):
    """Width, height and rows of (r, g, b, a) of an 8-bit RGB or RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    assert depth == 8 and colour_type in (2, 6) and interlace == 0, f"PNG kind {header}"
    channels = 3 if colour_type == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                nearest = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                row[i] = (row[i] + nearest) & 0xFF
        rows.append([tuple(row[x * channels:x * channels + 3]) +
                     ((row[x * channels + 3],) if channels == 4 else (255,))
                     for x in range(width)])
        previous = row
    return width, height, rows


def cells_under(centre_twice, size, side):
    """The cells whose span holds a pixel's centre, given as 2x + 1 (exact)."""
    # The centre in cells is (2x + 1) * side / (2 * size).
    numerator, denominator = centre_twice * side, 2 * size
    cell = numerator // denominator
    if numerator % denominator == 0 and cell > 0:
        return (cell - 1, cell)
    return (cell,)


def main():
    top = Path(sys.argv[1])
    side, cells = svg_cells((top / "data" / "org.zebo.zebo.svg").read_text())
    failures = []
    for size in SIZES:
        path = top / "data" / "icons" / f"{size}.png"
        width, height, rows = png_pixels(path.read_bytes())
        if (width, height) != (size, size):
            failures.append(f"{path.name} is {width} x {height}")
            continue
        wrong = 0
        for y in range(size):
            for x in range(size):
                pixel = rows[y][x]
                allowed = {cells[r][c] + (255,)
                           for r in cells_under(2 * y + 1, size, side)
                           for c in cells_under(2 * x + 1, size, side)}
                if pixel not in allowed:
                    wrong += 1
                    if wrong == 1:
                        failures.append(f"{path.name}: pixel ({x}, {y}) is {pixel}, "
                                        f"the SVG says one of {sorted(allowed)}")
        if wrong > 1:
            failures.append(f"{path.name}: {wrong} pixels differ from the SVG")
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print(f"{len(SIZES)} icons drawn from the SVG")
    return 0


if __name__ == "__main__":
    sys.exit(main())
