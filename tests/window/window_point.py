#!/usr/bin/env python3
# Where to put the pointer in a window to reach a pixel of the 320 x 200
# picture: the middle one of the window pixels that show it, at a whole
# scale, with square pixels or tall ones (240 * SCALE rows for 200), as
# the window samples the picture (each window pixel shows the picture pixel
# under its centre).
#
# Usage: window_point.py X Y SCALE [tall]   prints "WINDOW_X WINDOW_Y"
import sys


def showing(pixel, source, output):
    return [w for w in range(output) if (2 * w + 1) * source // (2 * output) == pixel]


def main():
    x, y, scale = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    tall = len(sys.argv) > 4 and sys.argv[4] == 'tall'
    columns = showing(x, 320, 320 * scale)
    rows = showing(y, 200, (240 if tall else 200) * scale)
    print(columns[len(columns) // 2], rows[len(rows) // 2])


main()
