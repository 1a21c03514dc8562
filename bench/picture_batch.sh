#!/bin/bash
# The picture tools on a build's job: 2,000 picture files enlarged eight
# times into PNGs (or GIFs, or BMPs) by one `zebo convert` batch, side by
# side with ImageMagick's `mogrify -scale 800%` (with `-format gif` or
# `-format bmp`) of the same pictures as 20 x 20 PNGs (which zebo makes
# first, untimed). Targets: under a millisecond a
# picture, and at least 50 times faster than mogrify. zebo's time is the
# median of three runs; mogrify runs once. A benchmark, not part of the
# test command.
#
# Usage: bench/picture_batch.sh [ZEBO [PICTURES [FORMAT]]]
#   (default build/zebo, 2000, png; FORMAT png, gif or bmp)
# The last line of the output reads
#   picture_batch_ms zebo=Z mogrify=M pictures=N format=F
set -u
here=$(cd "$(dirname "$0")" && pwd)
zebo=$(realpath "${1:-$here/../build/zebo}")
pictures=${2:-2000}
format=${3:-png}
case $format in
png) mogrify_format=() ;;
gif | bmp) mogrify_format=(-format "$format") ;;
*) echo "FORMAT is png, gif or bmp, not $format" >&2; exit 2 ;;
esac
python=${PYTHON:-python3}
# /usr/local/bin/convert may be a wrapper of something else: ImageMagick's
# own mogrify, by its full path.
mogrify=/usr/bin/mogrify

[[ -x $zebo ]] || { echo "no zebo at $zebo" >&2; exit 2; }
[[ -x $mogrify ]] || { echo "no $mogrify (Debian's imagemagick)" >&2; exit 2; }
work=$(mktemp -d /tmp/zebo-batch.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/txt" "$work/png" "$work/zebo" "$work/mogrify"

"$python" "$here/random_pictures.py" "$work/txt" "$pictures"
"$zebo" convert --to png -o "$work/png" "$work/txt"/*.txt || { echo "cannot make the PNGs" >&2; exit 1; }

now_ns() { date +%s%N; }

times=()
for run in 1 2 3; do
    rm -f "$work/zebo"/*
    start=$(now_ns)
    "$zebo" convert --to "$format" --scale 8 -o "$work/zebo" "$work/txt"/*.txt || exit 1
    times+=($(( ($(now_ns) - start) / 1000 )))
done
zebo_us=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 2p)

start=$(now_ns)
"$mogrify" -path "$work/mogrify" "${mogrify_format[@]}" -scale 800% "$work/png"/*.png || exit 1
mogrify_us=$(( ($(now_ns) - start) / 1000 ))

# Both made every picture, at 160 x 160.
for dir in zebo mogrify; do
    count=$(find "$work/$dir" -name "*.$format" | wc -l)
    ((count == pictures)) || { echo "$dir made $count of $pictures $format files" >&2; exit 1; }
done
"$python" - "$format" "$work/zebo/p00000.$format" "$work/mogrify/p00000.$format" <<'PY' || exit 1
import struct, sys
for path in sys.argv[2:]:
    data = open(path, "rb").read(26)
    if sys.argv[1] == "png":
        width, height = struct.unpack(">II", data[16:24])
    elif sys.argv[1] == "gif":
        width, height = struct.unpack("<HH", data[6:10])
    else:
        width, height = struct.unpack("<ii", data[18:26])
    assert (width, abs(height)) == (160, 160), "%s is %d x %d" % (path, width, height)
PY

awk -v z="$zebo_us" -v m="$mogrify_us" -v n="$pictures" -v f="$format" 'BEGIN {
    printf "zebo convert --to %s: %d pictures x8 in %.3f s, %.3f ms a picture (median of 3 runs)\n", f, n, z / 1e6, z / 1e3 / n
    printf "mogrify -scale 800%% to %s: %.3f s, %.3f ms a picture\n", f, m / 1e6, m / 1e3 / n
    printf "zebo is %.1f times faster\n", m / z
    met = (z / 1e3 / n < 1) && (m / z >= 50)
    print met ? "PASS (targets: under 1 ms a picture, at least 50 times faster)" : "FAIL (targets: under 1 ms a picture, at least 50 times faster)"
}'
echo "picture_batch_ms zebo=$((zebo_us / 1000)) mogrify=$((mogrify_us / 1000)) pictures=$pictures format=$format"
awk -v z="$zebo_us" -v m="$mogrify_us" -v n="$pictures" 'BEGIN { exit !((z / 1e3 / n < 1) && (m / z >= 50)) }'
