#!/usr/bin/env bash
# Draws the PNG icons, data/icons/SIZE.png, from the project's own icon,
# data/org.zebo.zebo.svg, at each size of the desktop's hicolor theme that
# menus and file managers ask for. They are committed, so that neither a
# build nor the package needs an SVG renderer; run this again only after a
# change to the SVG (tests/package/icons_test.py fails until then):
#
#     tools/make_icons.sh
#
# Needs rsvg-convert, from Debian's librsvg2-bin.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v rsvg-convert >/dev/null; then
    echo "make_icons: rsvg-convert is missing: apt-get install librsvg2-bin" >&2
    exit 1
fi
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --format png \
        --output "$top/data/icons/$size.png" "$top/data/org.zebo.zebo.svg"
done
