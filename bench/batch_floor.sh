#!/bin/bash
# The picture batch against the floor of its file work: 2,000 picture
# files enlarged eight times into PNGs by one `zebo convert` batch, beside
# create_files_floor (a small C program in bench/) making files of the very
# same names and sizes the way a save makes a new one (an unnamed file, one
# write, linked into place) and syncing their folder once, as the batch
# does. Measured in the same run, in rounds that take turns, each on the
# same processors (taskset): one core, and eight. Also a rebuild: the same
# batch again over its own earlier outputs, against the batch that made
# them. Targets: the batch at most 2 times the floor on one core and 1.3
# times on eight; the rebuild at most 1.2 times the build. Medians of the
# rounds. A benchmark, not part of the test command.
#
# Usage: bench/batch_floor.sh [BUILD_DIR [PICTURES [ROUNDS]]]
#   (default build/, 2000, 5)
# The last lines read
#   batch_floor cpus=C zebo_ms=Z floor_ms=F ratio=R
#   batch_rebuild build_ms=B rebuild_ms=R ratio=Q
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
pictures=${2:-2000}
rounds=${3:-5}
zebo=$build/zebo
floor=$build/bench/create_files_floor
python=${PYTHON:-python3}
[[ -x $zebo ]] || { echo "no zebo in $build" >&2; exit 2; }
[[ -x $floor ]] || { echo "no $floor (configure with benchmarks on)" >&2; exit 2; }
command -v taskset >/dev/null || { echo "no taskset (util-linux)" >&2; exit 2; }
work=$(mktemp -d /tmp/zebo-floor.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/txt"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

"$python" "$here/random_pictures.py" "$work/txt" "$pictures"
inputs=("$work/txt"/*.txt)

now_us() { echo $(($(date +%s%N) / 1000)); }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The names and sizes that the floor makes: those of zebo's outputs.
mkdir "$work/sizes"
"$zebo" convert --to png --scale 8 -o "$work/sizes" "${inputs[@]}" || exit 1
(cd "$work/sizes" && find . -name '*.png' -printf '%f %s\n') >"$work/list"

# measure CPUS THREADS: prints "zebo floor" medians in microseconds.
measure() {
    local cpus=$1 threads=$2 zs=() fs=() start
    for ((round = 0; round < rounds; ++round)); do
        rm -rf "$work/out" "$work/floor"
        mkdir "$work/out" "$work/floor"
        start=$(now_us)
        taskset -c "$cpus" "$zebo" convert --to png --scale 8 -o "$work/out" "${inputs[@]}" || exit 1
        zs+=($(($(now_us) - start)))
        start=$(now_us)
        taskset -c "$cpus" "$floor" "$work/floor" "$threads" <"$work/list" || exit 1
        fs+=($(($(now_us) - start)))
    done
    echo "$(median "${zs[@]}") $(median "${fs[@]}")"
}

for cpus in 0 0-7; do
    threads=$((${cpus#*-} - ${cpus%-*} + 1))
    read -r zebo_us floor_us < <(measure "$cpus" "$threads")
    awk -v z="$zebo_us" -v f="$floor_us" -v n="$pictures" -v t="$threads" 'BEGIN {
        printf "on %d core(s): zebo %.3f s (%.3f ms a picture), the floor %.3f s: %.2f times\n", t, z / 1e6, z / 1e3 / n, f / 1e6, z / f }'
    echo "batch_floor cpus=$threads zebo_ms=$((zebo_us / 1000)) floor_ms=$((floor_us / 1000)) ratio=$(awk -v z="$zebo_us" -v f="$floor_us" 'BEGIN { printf "%.2f", z / f }')"
done

# The rebuild: a build into an empty folder, then the same batch over what
# it made, on one core.
bs=()
rs=()
for ((round = 0; round < rounds; ++round)); do
    rm -rf "$work/out"
    mkdir "$work/out"
    start=$(now_us)
    taskset -c 0 "$zebo" convert --to png --scale 8 -o "$work/out" "${inputs[@]}" || exit 1
    bs+=($(($(now_us) - start)))
    start=$(now_us)
    taskset -c 0 "$zebo" convert --to png --scale 8 -o "$work/out" "${inputs[@]}" || exit 1
    rs+=($(($(now_us) - start)))
done
build_us=$(median "${bs[@]}")
rebuild_us=$(median "${rs[@]}")
awk -v b="$build_us" -v r="$rebuild_us" 'BEGIN {
    printf "build %.3f s, rebuild over its own outputs %.3f s: %.2f times\n", b / 1e6, r / 1e6, r / b }'
echo "batch_rebuild build_ms=$((build_us / 1000)) rebuild_ms=$((rebuild_us / 1000)) ratio=$(awk -v b="$build_us" -v r="$rebuild_us" 'BEGIN { printf "%.2f", r / b }')"
