#!/bin/bash
# Breaks and the session's end in the window. Ctrl+Break and SIGINT end
# the run with "*Break*" and "Hit any key to return to system" and wait for
# a key in the window, whether standard output is a terminal or a file
# (where the same text goes as well); the key ends it with status 0.
# SIGTERM and SIGHUP end the run at once: the unsaved picture is kept in
# the rescue store, nothing is written, nobody is asked for a key. A kill -9
# while the window waits leaves the recovery copy, which the next start
# makes a rescue file: `zebo rescued` lists it as recovered.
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
start_xvfb "$work/x" || exit 1
hit_any_key=$'\r\nHit any key to return to system'

# start_zebo NAME OUT: standard output to OUT (/dev/null is a character
# device: nobody counts it as a file or pipe); paints one cell, so that
# there is an unsaved picture, and waits for the next key wait.
start_zebo() {
    : >"$work/err"
    export XDG_STATE_HOME=$work/state-$1
    ZEBO_TRACE_PRESENT=1 "$zebo" --scale 1 >"$2" 2>"$work/err" &
    ZEBO_PID=$!
    wait_for_lines "$work/err" '^zebo: presented wait ' 1 20 || fail "zebo never waited for a key"
    WINDOW=$(xdotool search --pid "$ZEBO_PID" --name '^ZEBO' | head -n 1)
    [[ -n $WINDOW ]] || fail "no window titled ZEBO"
    xdotool windowfocus --sync "$WINDOW"
    local waits
    waits=$(grep -c '^zebo: presented wait ' "$work/err")
    xdotool key space
    wait_for_lines "$work/err" '^zebo: presented wait ' $((waits + 1)) 10 || fail "the key did nothing"
}

rescued() {
    local found=("$XDG_STATE_HOME"/zebo/picture-*.txt)
    [[ -f ${found[0]} ]]
}

# break_then_key NAME OUT HOW: a break by HOW (ctrl+Pause or SIGINT), drawn
# in the window; the run waits for a key, and a key ends it.
break_then_key() {
    start_zebo "$1" "$2"
    local presents
    presents=$(grep -c '^zebo: presented ' "$work/err")
    case $3 in
    SIGINT) kill -INT "$ZEBO_PID" ;;
    *) xdotool key "$3" ;;
    esac
    wait_for_lines "$work/err" '^zebo: presented ' $((presents + 1)) 10 ||
        fail "$1: nothing was drawn after the break"
    sleep 0.5
    kill -0 "$ZEBO_PID" 2>/dev/null || fail "$1: the run ended without waiting for a key"
    rescued || fail "$1: the break kept no picture"
    xdotool key space
    wait_for_exit "$ZEBO_PID" 10 || fail "$1: a key did not end the wait"
    ZEBO_PID=
    ((EXIT_STATUS == 0)) || fail "$1: the break ended with status $EXIT_STATUS"
}

break_then_key ctrl-break /dev/null ctrl+Pause
break_then_key sigint "$work/sigint.out" SIGINT
# The window showed it and waited; the file has the same text.
[[ $(<"$work/sigint.out") == "*Break*$hit_any_key"$'\r' ]] ||
    fail "standard output in a file got $(od -c "$work/sigint.out")"

# --- SIGTERM and SIGHUP: at once, the rescue first, no key wait.
for signal in TERM HUP; do
    start_zebo "sig$signal" "$work/sig$signal.out"
    kill -"$signal" "$ZEBO_PID"
    wait_for_exit "$ZEBO_PID" 5 || fail "SIG$signal did not end the run at once"
    ZEBO_PID=
    ((EXIT_STATUS == 0)) || fail "SIG$signal ended the run with status $EXIT_STATUS"
    rescued || fail "SIG$signal kept no picture"
    grep -q '^zebo: the unsaved picture was kept in ' "$work/err" ||
        fail "SIG$signal: no line on standard error names the rescue"
    [[ -s $work/sig$signal.out ]] && fail "SIG$signal wrote $(od -c "$work/sig$signal.out")"
done

# --- kill -9 while the window waits with the picture unsaved.
start_zebo killed /dev/null
for ((i = 0; i < 100; i++)); do
    ls "$XDG_STATE_HOME/zebo/"recovery-*.txt >/dev/null 2>&1 && break
    sleep 0.05
done
copy=$(ls "$XDG_STATE_HOME/zebo/"recovery-*.txt 2>/dev/null | head -n 1)
[[ -n $copy ]] || fail "no recovery copy while the window waited"
cp "$copy" "$work/copy.txt"
kill -KILL "$ZEBO_PID"
wait "$ZEBO_PID" 2>/dev/null
ZEBO_PID=
"$zebo" rescued >"$work/list" 2>"$work/list.err" || fail "zebo rescued failed: $(cat "$work/list.err")"
line=$(grep '  recovered after a crash  ' "$work/list")
[[ -n $line ]] || fail "zebo rescued did not list the killed run's picture: $(cat "$work/list")"
cmp -s "${line##*  }" "$work/copy.txt" || fail "the recovered picture is not the window's"

echo "PASS"
