#!/bin/bash
# With no display the window host cannot enter the graphics mode: the run
# ends with run-time error 5, "Illegal function call", reported on standard
# output (the screen never opened), with one line on standard error naming
# the reason, no key wait, and exit status 0.
#
# Usage: no_display_test.sh ZEBO
set -u
zebo=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"

# No X server, no Wayland compositor, and SDL left to choose its driver.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work/runtime" \
    XDG_STATE_HOME="$work/state" timeout 30 "$zebo" </dev/null >"$work/out" 2>"$work/err"
status=$?
fail() {
    echo "FAIL: $*"
    echo "--- standard output:"
    cat -A "$work/out"
    echo "--- standard error:"
    cat "$work/err"
    exit 1
}
((status == 0)) || fail "exit status $status"
# A line end, the message, the location (no line mark before the first
# numbered line, so that part is the program's own), a line end.
grep -qzP '^\r\nIllegal function call in (.*)module ZEBO {4} at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$' \
    "$work/out" || fail "the report of error 5 is not all of standard output"
[[ $(grep -c '^zebo: cannot open the window: .' "$work/err") == 1 ]] ||
    fail "no single line on standard error naming why the window did not open"
echo "PASS"
