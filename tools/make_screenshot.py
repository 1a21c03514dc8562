#!/usr/bin/env python3
"""Makes docs/screen.png, the README's picture of the screen, with the play
host: paints a small sprite from the art below with key strokes and snaps
the screen.

    tools/make_screenshot.py build/zebo docs/screen.png
"""
import subprocess
import sys

# One letter a cell; '.' stays 0. The letters name palette colours.
ART = [
    "....................",
    ".......YYYYYY.......",
    ".....YYYYYYYYYY.....",
    "....YYYYYYYYYYYY....",
    "...YYYYYYYYYYYYYY...",
    "...YYYKKYYYYKKYYY...",
    "..YYYYKKYYYYKKYYYY..",
    "..YYYYYYYYYYYYYYYY..",
    "..YYYYYYYYYYYYYYYY..",
    "..YYRYYYYYYYYYYRYY..",
    "..YYYRYYYYYYYYRYYY..",
    "...YYYRRYYYYRRYYY...",
    "...YYYYYRRRRYYYYY...",
    "....YYYYYYYYYYYY....",
    ".....YYYYYYYYYY.....",
    ".......YYYYYY.......",
    "....................",
    ".GGGG.BBBB.CCCC.MMMM",
    ".GGGG.BBBB.CCCC.MMMM",
    "....................",
]
COLOURS = {"Y": 44, "K": 16, "R": 40, "G": 48, "B": 32, "C": 52, "M": 36}


def script():
    keys = []
    colour = 15
    for r, line in enumerate(ART):
        for c, ch in enumerate(line):
            if ch == ".":
                continue
            target = COLOURS[ch]
            step = "+" if target > colour else "-"
            keys += [step] * abs(target - colour)
            colour = target
            keys += ["Down"] * r + ["Right"] * c + ["Space"] + ["Up"] * r + ["Left"] * c
    # Leave the cursor on a cell of the face, in the face's colour.
    target = COLOURS["Y"]
    keys += ["+" if target > colour else "-"] * abs(target - colour)
    keys += ["Down"] * 7 + ["Right"] * 9
    return " ".join(keys) + "\n"


def main():
    zebo, out = sys.argv[1], sys.argv[2]
    result = subprocess.run([zebo, "--play", "-", "--snap", out], input=script().encode(),
                            capture_output=True)
    if result.returncode != 3:
        sys.exit(f"zebo exited {result.returncode}: {result.stderr.decode()}")


main()
