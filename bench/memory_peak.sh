#!/bin/bash
# The most memory a window session holds: `zebo` (with no options, so the
# window has the size a user gets: the largest whole scale that fits
# Xvfb's 1280 x 1024 screen) runs under its own Xvfb through the long
# session of the real-window test (painting, invert, the menu, a save, a
# new picture, an open, and the fatal report that ends it, with its key
# wait), paced by the
# play host's snapshots of the same keys. The measure is the process's
# peak resident set, VmHWM in /proc/PID/status, read every 20 ms until the
# process is gone; VmHWM never goes down, so the last reading is the peak
# up to at most 20 ms before the end. Target: under 28 MB (28,000,000
# bytes). A benchmark, not part of the test command.
#
# Usage: bench/memory_peak.sh [ZEBO [ZEBO_OPTIONS...]]   (default build/zebo)
# The last line of the output reads
#   memory_peak_kib=N rss_at_end_kib=M
set -u
here=$(cd "$(dirname "$0")" && pwd)
zebo=$(realpath "${1:-$here/../build/zebo}")
tests=$here/../tests/window
# Before the shift: the session may start the script again, with the
# arguments as given, in a mount namespace of its own (see private_home.sh).
source "$tests/xvfb_session.sh"
shift $(($# >= 1 ? 1 : 0))
target_bytes=28000000
source "$tests/e2e_session.sh"
python=${PYTHON:-python3}

# A short directory: the session types file names into the prompt.
POLL_PID=
session_cleanup() {
    [[ -n $POLL_PID ]] && { signal_child TERM "$POLL_PID"; wait "$POLL_PID" 2>/dev/null; }
}
begin_session /tmp/zebo-memory.XXXXXX
mkdir -p "$work/f" "$work/play" "$work/fb"

e2e_long_session "$work/f"
e2e_write_script "$work/play/long.txt" "$work/play" "${E2E_SESSION[@]}"
XDG_STATE_HOME=$work/play-state "$zebo" --play "$work/play/long.txt" >/dev/null 2>&1 ||
    { echo "the play host did not run the session to its end" >&2; exit 1; }
rm -f "$work/f/pic.txt"

start_xvfb "$work/x" -fbdir "$work/fb" || exit 1
ZEBO_TRACE_PRESENT=1 XDG_STATE_HOME=$work/state "$zebo" "$@" >"$work/out" 2>"$work/err" &
ZEBO_PID=$!

# The poller: the last VmHWM and VmRSS it saw, rewritten when they change.
(
    last=
    while [[ -e /proc/$ZEBO_PID/status ]]; do
        reading=$(awk '/^VmHWM:/ { h = $2 } /^VmRSS:/ { r = $2 } END { if (h) print h, r }' \
            "/proc/$ZEBO_PID/status" 2>/dev/null)
        if [[ -n $reading && $reading != "$last" ]]; then
            echo "$reading" >"$work/hwm.new" && mv "$work/hwm.new" "$work/hwm"
            last=$reading
        fi
        sleep 0.02
    done
) &
POLL_PID=$!

wait_for_lines "$work/err" '^zebo: presented wait ' 1 20 || {
    echo "zebo never showed its first screen" >&2
    cat "$work/err" >&2
    exit 1
}
window=$(xdotool search --pid "$ZEBO_PID" --name '^ZEBO$' | head -n 1)
[[ -n $window ]] || { echo "no window titled ZEBO" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
timeout 10 xdotool windowfocus --sync "$window" || { echo "cannot focus the window" >&2; exit 1; }
# Read by e2e_drive_window.
# shellcheck disable=SC2034
E2E_PYTHON=$python E2E_HERE=$tests E2E_SCREEN=$work/fb/Xvfb_screen0 E2E_X=$X E2E_Y=$Y \
    E2E_SCALE=$((WIDTH / 320)) E2E_TIMEOUT_S=30
e2e_drive_window "$work/play" "${E2E_SESSION[@]}" >"$work/drive" ||
    { cat "$work/drive" >&2; echo "the window session went its own way" >&2; exit 1; }
# The report is on the screen, with the key wait.
wait_for_lines "$work/out" 'Hit any key to return to system' 1 30 ||
    { echo "the session did not end with its report" >&2; exit 1; }
sleep 0.2
xdotool key space
wait_for_exit "$ZEBO_PID" 30 || { echo "the session did not end" >&2; exit 1; }
ZEBO_PID=
((EXIT_STATUS == 0)) || { echo "the session ended with status $EXIT_STATUS" >&2; exit 1; }
grep -q 'File not found' "$work/out" || { echo "the session did not end with its report" >&2; exit 1; }
for ((i = 0; i < 100; i++)); do
    child_running "$POLL_PID" || break
    sleep 0.05
done
wait "$POLL_PID" 2>/dev/null
POLL_PID=
[[ -s $work/hwm ]] || { echo "no reading of the process's memory" >&2; exit 1; }
read -r hwm_kib rss_kib <"$work/hwm"

echo "window ${WIDTH}x$HEIGHT (scale $E2E_SCALE), the long session to its fatal report"
awk -v h="$hwm_kib" -v r="$rss_kib" 'BEGIN {
    printf "peak resident set (VmHWM): %d kB = %.1f MB; resident at the last reading: %d kB\n",
        h, h * 1024 / 1e6, r }'
if ((hwm_kib * 1024 < target_bytes)); then
    echo "PASS (target: under 28 MB)"
    status=0
else
    echo "FAIL (target: under 28 MB)"
    status=1
fi
echo "memory_peak_kib=$hwm_kib rss_at_end_kib=$rss_kib"
exit $status
