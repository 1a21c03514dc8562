#!/bin/bash
# The figures of the README in one go: runs every benchmark against an
# existing build and prints them as a Markdown table (what, target,
# measured, pass or fail). It builds nothing; build first, for example
# `cmake -S . -B build && cmake --build build -j8`.
#
#   start-up to the first presented frame   bench/startup_latency.sh
#   processor time while idle, 10 s         bench/idle_cpu.sh
#   peak memory of a window session         bench/memory_peak.sh
#   edit-mode keys a second (play host)     zebo_bench, editModeKeys
#   key event to presented frame            bench/key_latency.sh
#   play host memory, 100 million keys      bench/script_memory.sh
#   2,000 pictures x8 to PNG, GIF, BMP, against mogrify  bench/picture_batch.sh
#   the same batch against a C program that only makes its files, on one
#   core and on eight, and a rebuild against the build  bench/batch_floor.sh
#   one picture per process (check, convert, --play) against /bin/true
#                                           bench/tool_start.sh
#   the web page in Chromium: load to first frame, key event to drawn
#   frame, WebAssembly size gzipped, edit-mode keys a second, pointer
#   press to drawn frame, a 20-cell drag    bench/web_figures.mjs
#
# Each benchmark's own output goes to standard error as it runs; the table
# goes to standard output. The exit status is 0 when every target is met.
#
# Usage: bench/figures.sh [BUILD_DIR]   (default build/)
# The web page's figures come from the web build in WEB_BUILD_DIR (default
# BUILD_DIR-web, as `emcmake cmake -S . -B build-web` makes it).
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
zebo=$build/zebo
bench=$build/bench/zebo_bench
python=${PYTHON:-python3}

[[ -x $zebo ]] || { echo "figures: no zebo in $build; build it first" >&2; exit 2; }

rows=()
all_met=1
# row WHAT TARGET MEASURED MET: one line of the table; MET is 1, 0, or
# empty when the figure could not be measured.
row() {
    local verdict
    case $4 in
    1) verdict=pass ;;
    0) verdict=FAIL ;;
    *) verdict="not measured" ;;
    esac
    [[ $4 == 1 ]] || all_met=0
    rows+=("| $1 | $2 | $3 | $verdict |")
}

# run NAME COMMAND...: runs a benchmark, its output to standard error and
# to $work/NAME.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() {
    local name=$1
    shift
    echo "== $name" >&2
    "$@" 2>&1 | tee "$work/$name" >&2
}

# thousands N: N with a comma between groups of three digits.
thousands() {
    local n=$1 out=
    while ((${#n} > 3)); do
        out=,${n: -3}$out
        n=${n:0:${#n}-3}
    done
    echo "$n$out"
}

# Compares two decimal numbers: below A B is true when A < B.
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

# --- Start-up.
run startup bash "$here/startup_latency.sh" "$zebo" 10
value=$(sed -n "s/^editor's first screen: *median \([0-9.]*\) ms.*/\1/p" "$work/startup")
if [[ -n $value ]]; then
    below "$value" 80 && met=1 || met=0
    row "Start-up to the first presented frame (Xvfb), median of 10" "< 80 ms" "$value ms" "$met"
else
    row "Start-up to the first presented frame (Xvfb)" "< 80 ms" "—" ""
fi

# --- Idle.
run idle bash "$here/idle_cpu.sh" "$zebo" 10
value=$(sed -n 's/.*, \([0-9.]*\) % of one core$/\1/p' "$work/idle")
if [[ -n $value ]]; then
    below "$value" 0.5 && met=1 || met=0
    row "CPU while idle, over 10 s (user + system ticks)" "< 0.5 % of a core" "$value %" "$met"
else
    row "CPU while idle, over 10 s" "< 0.5 % of a core" "—" ""
fi

# --- Memory.
run memory bash "$here/memory_peak.sh" "$zebo"
value=$(sed -n 's/^memory_peak_kib=\([0-9]*\) .*/\1/p' "$work/memory")
if [[ -n $value ]]; then
    ((value * 1024 < 28000000)) && met=1 || met=0
    shown=$(awk -v k="$value" 'BEGIN { printf "%.1f MB (VmHWM %d kB)", k * 1024 / 1e6, k }')
    row "Peak memory of a window session (VmHWM)" "< 28 MB" "$shown" "$met"
else
    row "Peak memory of a window session" "< 28 MB" "—" ""
fi

# --- Edit-mode keys.
if [[ -x $bench ]]; then
    run keys "$bench" --benchmark_filter=editModeKeys --benchmark_format=json
    value=$("$python" -c '
import json, sys
text = open(sys.argv[1]).read()
data = json.loads(text[text.index("{"):])
print(int(data["benchmarks"][0]["keys_per_second"]))' "$work/keys" 2>/dev/null)
else
    echo "figures: no $bench (configure with benchmarks on)" >&2
    value=
fi
if [[ -n $value ]]; then
    ((value >= 1000000)) && met=1 || met=0
    row "Edit-mode keys a second (play host)" "≥ 1,000,000" "$(thousands "$value")" "$met"
else
    row "Edit-mode keys a second (play host)" "≥ 1,000,000" "—" ""
fi

# --- Key latency.
run latency bash "$here/key_latency.sh" "$zebo" 400
line=$(grep '^key_latency_us ' "$work/latency")
if [[ -n $line ]]; then
    [[ $line =~ median=([0-9]+).*p99=([0-9]+).*scale=([0-9]+) ]]
    median=${BASH_REMATCH[1]}
    p99=${BASH_REMATCH[2]}
    scale=${BASH_REMATCH[3]}
    ((p99 < 1000)) && met=1 || met=0
    shown=$(awk -v m="$median" -v p="$p99" -v s="$scale" \
        'BEGIN { printf "median %.2f ms, 99th pct %.2f ms (scale %d)", m / 1000, p / 1000, s }')
    row "Key event to presented frame (window, 400 keys)" "< 1 ms" "$shown" "$met"
else
    row "Key event to presented frame (window)" "< 1 ms" "—" ""
fi

# --- A key script of any size in the same memory.
run script bash "$here/script_memory.sh" "$zebo"
line=$(grep '^script_memory_kib=' "$work/script")
if [[ -n $line ]]; then
    [[ $line =~ script_memory_kib=([0-9]+)\ keys_kib=([0-9]+)\ text_kib=([0-9]+).*keys_per_second=([0-9]+) ]]
    small=${BASH_REMATCH[1]}
    keys=${BASH_REMATCH[2]}
    text=${BASH_REMATCH[3]}
    rate=${BASH_REMATCH[4]}
    ((keys <= small + 2048 && text <= small + 2048)) && met=1 || met=0
    shown=$(awk -v k="$keys" -v t="$text" -v s="$small" -v r="$rate" 'BEGIN {
        printf "%.1f MB (1,000 keys: %.1f MB; a 50,000,000-character text: %.1f MB); %.2f M keys a second",
            k * 1024 / 1e6, s * 1024 / 1e6, t * 1024 / 1e6, r / 1e6 }')
    row "Peak memory of the play host, 100,000,000 keys from a pipe (ru_maxrss)" \
        "≤ a 1,000-key script's + 2 MB" "$shown" "$met"
else
    row "Peak memory of the play host, 100,000,000 keys from a pipe" \
        "≤ a 1,000-key script's + 2 MB" "—" ""
fi

# --- Picture batch: to PNG, GIF and BMP.
for format in png gif bmp; do
    upper=$(tr a-z A-Z <<<"$format")
    against="mogrify -scale 800%"
    [[ $format == png ]] || against="mogrify -format $format -scale 800%"
    run "batch-$format" bash "$here/picture_batch.sh" "$zebo" 2000 "$format"
    line=$(grep '^picture_batch_ms ' "$work/batch-$format")
    if [[ $line =~ zebo=([0-9]+).*mogrify=([0-9]+).*pictures=([0-9]+) ]]; then
        zebo_ms=${BASH_REMATCH[1]}
        mogrify_ms=${BASH_REMATCH[2]}
        count=${BASH_REMATCH[3]}
        awk -v z="$zebo_ms" -v m="$mogrify_ms" -v n="$count" \
            'BEGIN { exit !(z > 0 && z / n < 1 && m / z >= 50) }' && met=1 || met=0
        shown=$(awk -v z="$zebo_ms" -v m="$mogrify_ms" -v n="$count" 'BEGIN {
            printf "%.3f ms a picture, %.0f times faster (%.2f s against %.1f s)", z / n, m / z, z / 1000, m / 1000 }')
        row "2,000 pictures enlarged x8 to $upper in one \`zebo convert\`, against \`$against\`" \
            "< 1 ms a picture, ≥ 50 times faster" "$shown" "$met"
    else
        row "2,000 pictures enlarged x8 to $upper, against $against" "< 1 ms a picture, ≥ 50 times faster" "—" ""
    fi
done

# --- The batch against the floor of its file work, and a rebuild over its
# own outputs. The load average at the start goes with the figures.
run floor bash "$here/batch_floor.sh" "$build" 2000 5
load=$(sed -n 's/^load average: //p' "$work/floor")
for cores in 1 8; do
    line=$(grep "^batch_floor cpus=$cores " "$work/floor")
    target=2
    ((cores == 1)) || target=1.3
    if [[ $line =~ zebo_ms=([0-9]+).*floor_ms=([0-9]+).*ratio=([0-9.]+) ]]; then
        below "${BASH_REMATCH[3]}" "$target.0001" && met=1 || met=0
        row "2,000 pictures x8 to PNG in one \`zebo convert\`, against a C program that only makes the same files (bench/create_files_floor.c), $cores core(s)" \
            "≤ $target times" "${BASH_REMATCH[3]} times (${BASH_REMATCH[1]} ms against ${BASH_REMATCH[2]} ms; load average $load)" "$met"
    else
        row "2,000 pictures x8 to PNG against the create-files floor, $cores core(s)" "≤ $target times" "—" ""
    fi
done
line=$(grep '^batch_rebuild ' "$work/floor")
if [[ $line =~ build_ms=([0-9]+).*rebuild_ms=([0-9]+).*ratio=([0-9.]+) ]]; then
    below "${BASH_REMATCH[3]}" 1.2001 && met=1 || met=0
    row "The same batch again over its own outputs, against the batch that made them (one core)" \
        "≤ 1.2 times" "${BASH_REMATCH[3]} times (${BASH_REMATCH[2]} ms against ${BASH_REMATCH[1]} ms; load average $load)" "$met"
else
    row "The same batch again over its own outputs, against the batch that made them" "≤ 1.2 times" "—" ""
fi

# --- One picture per process, against /bin/true started the same way.
run start bash "$here/tool_start.sh" "$zebo" 300
load=$(sed -n 's/^load average: //p' "$work/start")
for name in check convert play; do
    case $name in
    check) what="\`zebo check FILE\`" ;;
    convert) what="\`zebo convert a.txt a.png\` (a new PNG, synced)" ;;
    play) what="\`zebo --play\` of an empty script" ;;
    esac
    line=$(grep "^tool_start name=$name " "$work/start")
    if [[ $line =~ ms=([0-9.]+).*true_ms=([0-9.]+).*ratio=([0-9.]+) ]]; then
        below "${BASH_REMATCH[3]}" 2.5001 && met=1 || met=0
        row "$what against \`/bin/true\` (hyperfine, no shell, median of 300)" "≤ 2.5 times" \
            "${BASH_REMATCH[3]} times (${BASH_REMATCH[1]} ms against ${BASH_REMATCH[2]} ms; load average $load)" "$met"
    else
        row "$what against \`/bin/true\`" "≤ 2.5 times" "—" ""
    fi
done

# --- The web page.
web=${WEB_BUILD_DIR:-$build-web}
web_tests=$web/tests/web/run
if [[ -f $web/web/zebo.wasm && ! -d $web_tests/node_modules ]]; then
    # puppeteer-core, as the page's tests install it
    ctest --test-dir "$web" -R '^WebPage.Setup$' --output-on-failure >&2
fi
if [[ -f $web/web/zebo.wasm && -d $web_tests/node_modules ]]; then
    run web node "$here/web_figures.mjs" "$web/web" "$web_tests"
else
    echo "figures: no web build in $web; build it first" >&2
    : >"$work/web"
fi
line=$(grep '^web_first_frame_ms ' "$work/web")
if [[ $line =~ first=([0-9.]+).*median=([0-9.]+) ]]; then
    below "${BASH_REMATCH[2]}" 150 && met=1 || met=0
    row "Page load to first frame (Chromium, loopback; median of 10 loads)" "< 150 ms" \
        "${BASH_REMATCH[2]} ms (a fresh profile's first visit ${BASH_REMATCH[1]} ms)" "$met"
else
    row "Page load to first frame (Chromium, loopback)" "< 150 ms" "—" ""
fi
line=$(grep '^web_key_to_frame_ms ' "$work/web")
if [[ $line =~ median=([0-9.]+).*p99=([0-9.]+) ]]; then
    below "${BASH_REMATCH[1]}" 2 && met=1 || met=0
    row "Key event to drawn frame (Chromium, 400 keys)" "< 2 ms median" \
        "median ${BASH_REMATCH[1]} ms, 99th pct ${BASH_REMATCH[2]} ms" "$met"
else
    row "Key event to drawn frame (Chromium)" "< 2 ms median" "—" ""
fi
line=$(grep '^web_wasm_bytes ' "$work/web")
if [[ $line =~ gzip=([0-9]+).*raw=([0-9]+) ]]; then
    ((BASH_REMATCH[1] < 100000)) && met=1 || met=0
    shown=$(awk -v g="${BASH_REMATCH[1]}" -v r="${BASH_REMATCH[2]}" \
        'BEGIN { printf "%.1f kB (%.0f kB as it is)", g / 1000, r / 1000 }')
    row "WebAssembly size, gzipped" "< 100 kB" "$shown" "$met"
else
    row "WebAssembly size, gzipped" "< 100 kB" "—" ""
fi
line=$(grep '^web_keys_per_second ' "$work/web")
if [[ $line =~ value=([0-9]+) ]]; then
    value=${BASH_REMATCH[1]}
    ((value > 500000)) && met=1 || met=0
    row "Edit-mode keys a second (Chromium)" "> 500,000" "$(thousands "$value")" "$met"
else
    row "Edit-mode keys a second (Chromium)" "> 500,000" "—" ""
fi

line=$(grep '^web_pointer_to_frame_ms ' "$work/web")
if [[ $line =~ median=([0-9.]+).*p99=([0-9.]+) ]]; then
    below "${BASH_REMATCH[1]}" 2 && met=1 || met=0
    row "Pointer press to drawn frame (Chromium, 200 presses)" "< 2 ms median" \
        "median ${BASH_REMATCH[1]} ms, 99th pct ${BASH_REMATCH[2]} ms" "$met"
else
    row "Pointer press to drawn frame (Chromium)" "< 2 ms median" "—" ""
fi
line=$(grep '^web_drag_20_cells_ms ' "$work/web")
if [[ $line =~ median=([0-9.]+).*max=([0-9.]+) ]]; then
    below "${BASH_REMATCH[1]}" 20 && met=1 || met=0
    row "A 20-cell drag painted (Chromium, 20 drags)" "< 20 ms" \
        "median ${BASH_REMATCH[1]} ms, at most ${BASH_REMATCH[2]} ms" "$met"
else
    row "A 20-cell drag painted (Chromium)" "< 20 ms" "—" ""
fi

echo "| What | Target | Measured | Result |"
echo "|---|---|---|---|"
printf '%s\n' "${rows[@]}"
((all_met)) && exit 0 || exit 1
