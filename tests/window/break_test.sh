#!/bin/bash
# Ctrl+Break in the window: when someone watches the screen (standard
# output is not a file or pipe), the run ends with "*Break*" and "Hit any
# key to return to system" and waits for a key in the window; the key ends
# it with status 0. SIGTERM while it waits ends the wait as well.
#
# Usage: break_test.sh ZEBO
set -u
zebo=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb_session.sh"

begin_session
fail() {
    echo "FAIL: $*"
    cat "$work/err"
    exit 1
}
export XDG_STATE_HOME=$work/state
start_xvfb "$work/x" || exit 1

# start_zebo: standard output on a character device, so nobody counts it as
# redirected.
start_zebo() {
    : >"$work/err"
    ZEBO_TRACE_PRESENT=1 "$zebo" --scale 1 >/dev/null 2>"$work/err" &
    ZEBO_PID=$!
    wait_for_lines "$work/err" '^zebo: presented wait ' 1 20 || fail "zebo never waited for a key"
    WINDOW=$(xdotool search --name '^ZEBO$' | head -n 1)
    [[ -n $WINDOW ]] || fail "no window titled ZEBO"
    xdotool windowfocus --sync "$WINDOW"
}

# --- Ctrl+Break, then a key.
start_zebo
waits=$(grep -c '^zebo: presented wait ' "$work/err")
xdotool key ctrl+Pause
# The report is drawn, and the program waits again: for the key.
wait_for_lines "$work/err" '^zebo: presented wait ' $((waits + 1)) 10 ||
    fail "nothing was drawn after Ctrl+Break"
sleep 0.5
kill -0 "$ZEBO_PID" 2>/dev/null || fail "the run ended without waiting for a key"
xdotool key space
wait_for_exit "$ZEBO_PID" 10 || fail "a key did not end the wait"
ZEBO_PID=
((EXIT_STATUS == 0)) || fail "the break ended with status $EXIT_STATUS"

# --- SIGTERM is a break too, and a second one ends the key wait.
start_zebo
kill -TERM "$ZEBO_PID"
sleep 0.5
kill -0 "$ZEBO_PID" 2>/dev/null || fail "SIGTERM ended the run without the key wait"
kill -TERM "$ZEBO_PID"
wait_for_exit "$ZEBO_PID" 10 || fail "a second SIGTERM did not end the key wait"
ZEBO_PID=
((EXIT_STATUS == 0)) || fail "SIGTERM ended the run with status $EXIT_STATUS"

echo "PASS"
