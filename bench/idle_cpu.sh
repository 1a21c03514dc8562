#!/bin/bash
# How much processor time `zebo` uses while it waits for a key: it starts
# under its own Xvfb, waits until the editor shows its first screen, and
# then the user time plus system time of the process (from /proc/PID/stat)
# is measured over 10 seconds of idling. Target: under 0.5 % of one core.
# A benchmark, not part of the test command.
#
# Usage: bench/idle_cpu.sh [ZEBO [SECONDS]]   (default build/zebo, 10 s)
set -u
here=$(cd "$(dirname "$0")" && pwd)
zebo=$(realpath "${1:-$here/../build/zebo}")
seconds=${2:-10}
source "$here/../tests/window/xvfb_session.sh"

begin_session
start_xvfb "$work/x" || exit 1

ZEBO_TRACE_PRESENT=1 XDG_STATE_HOME=$work/state "$zebo" >"$work/out" 2>"$work/err" &
ZEBO_PID=$!
wait_for_lines "$work/err" '^zebo: presented wait ' 1 20 || {
    echo "zebo never showed its first screen" >&2
    cat "$work/err" >&2
    exit 1
}
sleep 1  # let the start-up settle

# utime and stime, fields 14 and 15 of /proc/PID/stat, counted after the
# command name (which sits in parentheses and may hold blanks).
cpu_ticks() {
    local stat
    stat=$(<"/proc/$ZEBO_PID/stat")
    stat=${stat##*) }
    awk '{ print $12 + $13 }' <<<"$stat"
}
ticks_per_second=$(getconf CLK_TCK)
before=$(cpu_ticks)
sleep "$seconds"
after=$(cpu_ticks)
signal_child TERM "$ZEBO_PID" || { echo "zebo ended before SIGTERM" >&2; exit 1; }
wait_for_exit "$ZEBO_PID" 10 && ZEBO_PID=

share=$(awk -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$seconds" \
    'BEGIN { printf "%.2f", 100 * t / hz / s }')
echo "idle for $seconds s: $((after - before)) ticks of processor time (at $ticks_per_second a second), $share % of one core"
if awk -v p="$share" 'BEGIN { exit !(p < 0.5) }'; then
    echo "PASS (target: under 0.5 %)"
else
    echo "FAIL (target: under 0.5 %)"
    exit 1
fi
