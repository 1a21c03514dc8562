#!/bin/bash
# How long `zebo` takes from its start to the first presented frame under
# Xvfb: the black window as it opens, and the editor's first screen (the
# frame presented when the program first waits for a key). The window host
# says when it presents (ZEBO_TRACE_PRESENT=1, a line on standard error
# with the wall-clock time). Target: the editor's first screen in under
# 80 ms (median of the runs). A benchmark, not part of the test command.
#
# Usage: bench/startup_latency.sh [ZEBO [RUNS]]   (default build/zebo, 10 runs)
set -u
here=$(cd "$(dirname "$0")" && pwd)
zebo=$(realpath "${1:-$here/../build/zebo}")
runs=${2:-10}
target_ms=80
source "$here/../tests/window/xvfb_session.sh"

begin_session
start_xvfb "$work/x" || exit 1
export ZEBO_TRACE_PRESENT=1 XDG_STATE_HOME=$work/state

# The time of the first trace line of a kind, in nanoseconds.
trace_time_ns() {
    local line
    line=$(grep -m 1 "^zebo: presented $1 " "$work/err") || return 1
    local stamp=${line##* }
    echo "${stamp%.*}${stamp#*.}"
}

opens=()
firsts=()
for ((run = 1; run <= runs; run++)); do
    : >"$work/err"
    # Standard output to a file: the break at the end then needs no key.
    (date +%s%N >"$work/start" && exec "$zebo" >"$work/out" 2>"$work/err") &
    ZEBO_PID=$!
    if ! wait_for_lines "$work/err" '^zebo: presented wait ' 1 20; then
        echo "run $run: zebo never presented its first screen" >&2
        cat "$work/err" >&2
        exit 1
    fi
    start=$(cat "$work/start")
    opens+=($((($(trace_time_ns open) - start) / 1000)))
    firsts+=($((($(trace_time_ns wait) - start) / 1000)))
    signal_child TERM "$ZEBO_PID" || { echo "zebo ended before SIGTERM" >&2; exit 1; }
    wait_for_exit "$ZEBO_PID" 10 || { echo "zebo did not end on SIGTERM" >&2; exit 1; }
    ZEBO_PID=
done

median_us() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
max_us() { printf '%s\n' "$@" | sort -n | tail -n 1; }
show() { awk -v us="$1" 'BEGIN { printf "%.1f ms", us / 1000 }'; }

open_median=$(median_us "${opens[@]}")
first_median=$(median_us "${firsts[@]}")
echo "runs: $runs"
echo "window open (black frame): median $(show "$open_median"), max $(show "$(max_us "${opens[@]}")")"
echo "editor's first screen:     median $(show "$first_median"), max $(show "$(max_us "${firsts[@]}")")"
if ((first_median < target_ms * 1000)); then
    echo "PASS (target: under $target_ms ms)"
else
    echo "FAIL (target: under $target_ms ms)"
    exit 1
fi
