#!/bin/bash
# The window host's keyboard under a real X server: keys typed with xdotool
# must reach the program as the KeyText that the key tables give, text as
# its code page 437 code, a character without one as the bell, Ctrl+Break
# and SIGINT as the break request and SIGTERM and SIGHUP as the session's
# end (never as keys), Alt+Enter as nothing, a held key as repeats, keys
# typed while the program is busy in their order, and closing the window
# as the close request. Also the title as the status line: the picture's
# file, its unsaved changes, and an event for a few seconds.
#
# Usage: key_probe_test.sh ZEBO_KEY_PROBE PYTHON
set -u
probe=$(realpath "$1")
python=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb_session.sh"

PROBE_PID=
session_cleanup() {
    if [[ -n $PROBE_PID ]]; then
        signal_child KILL "$PROBE_PID"
        wait "$PROBE_PID" 2>/dev/null
    fi
}
begin_session

fail() {
    echo "FAIL: $*"
    echo "--- probe output:"
    cat "$work/out"
    echo "--- probe errors:"
    cat "$work/err"
    exit 1
}

# start_probe SECONDS [busy]: SECONDS only bounds a probe that nothing ends
# otherwise, so it is stretched as the helpers' bounds are.
start_probe() {
    : >"$work/out"
    : >"$work/err"
    ZEBO_TRACE_PRESENT=1 "$probe" $(($1 * wait_patience)) "${@:2}" <"${probe_input:-/dev/null}" \
        >"$work/out" 2>"$work/err" &
    PROBE_PID=$!
    wait_for_lines "$work/out" '^ready$' 1 20 || fail "the probe did not open its window"
    WINDOW=$(xdotool search --name '^ZEBO$' | head -n 1)
    [[ -n $WINDOW ]] || fail "no window titled ZEBO"
    xdotool windowfocus --sync "$WINDOW"
}

finish_probe() {
    wait_for_exit "$PROBE_PID" 20 || fail "the probe did not end"
    PROBE_PID=
    ((EXIT_STATUS == 0)) || fail "the probe ended with status $EXIT_STATUS"
}

# The probe's lines without the "ready" (and "busy done") markers.
keys_seen() {
    grep -vE '^(ready|busy done)$' "$work/out"
}

start_xvfb "$work/x" || exit 1

# --- Keys one by one, the break request, Alt+Enter, a held key.
start_probe 60
# é on a key of its own, so that xdotool need not bind it for the moment of
# the keystroke only (a probe that reads the key late would find it unbound).
"$python" "$here/bind_keysym.py" eacute || fail "could not put é in the keymap"
# The lower case that the key gives unshifted: xdotool would type the
# upper case by binding it for the moment of the keystroke only.
"$python" "$here/bind_keysym.py" Cyrillic_zhe || fail "could not put ж in the keymap"
xdotool key Up Down Left Right F1 F12 alt+x ctrl+Left shift+Tab shift+a Return Escape
xdotool type 'é'
# No code page 437 code: the bell, and no key.
xdotool type 'ж'
wait_for_lines "$work/err" '^zebo: bell rung ' 1 10 || fail "ж rang no bell"
# Ctrl+Break (both of its keys): the break request, no key.
# One at a time: two breaks before the program looks are one request.
xdotool key ctrl+Pause
wait_for_lines "$work/out" '^break$' 1 10 || fail "Ctrl+Pause gave no break"
xdotool key ctrl+Scroll_Lock
wait_for_lines "$work/out" '^break$' 2 10 || fail "Ctrl+Scroll Lock gave no break"
signal_child INT "$PROBE_PID" || fail "the probe ended before SIGINT"
wait_for_lines "$work/out" '^break$' 3 10 || fail "SIGINT gave no break"
signal_child TERM "$PROBE_PID" || fail "the probe ended before SIGTERM"
wait_for_lines "$work/out" '^end$' 1 10 || fail "SIGTERM gave no end"
signal_child HUP "$PROBE_PID" || fail "the probe ended before SIGHUP"
wait_for_lines "$work/out" '^end$' 2 10 || fail "SIGHUP gave no end"
# Alt+Enter reaches nothing: the next key seen must be Home.
xdotool key alt+Return
xdotool key Home
wait_for_lines "$work/out" '^0,71$' 1 10 || fail "Home after Alt+Enter did not arrive"
# A held key repeats as on a PC: held until three repeats have come (Right
# came once before, and once for the press).
xdotool keydown Right
wait_for_lines "$work/out" '^0,77$' 5 10 || { xdotool keyup Right; fail "a held Right did not repeat"; }
xdotool keyup Right
xdotool key Escape Escape
finish_probe

expected='0,72
0,80
0,75
0,77
0,59
0,134
0,45
0,115
0,15
65
13
27
130
break
break
break
end
end
0,71'
seen=$(keys_seen)
head_seen=$(head -n 19 <<<"$seen")
[[ $head_seen == "$expected" ]] || {
    diff <(echo "$expected") <(echo "$head_seen")
    fail "the keys did not arrive as the key tables say"
}
repeats=$(tail -n +20 <<<"$seen" | grep -c '^0,77$')
((repeats >= 3)) || fail "a held Right gave $repeats key words, not a repeat"
[[ $(tail -n +20 <<<"$seen" | grep -vc '^0,77$') == 2 ]] || fail "something other than Right's repeats"
[[ $(tail -n 2 <<<"$seen") == $'27\n27' ]] || fail "the two Escapes did not end the probe"

# --- Keys typed while the program is busy wait in order; closing the window
# is the close request.
# The probe is busy until it reads a line from the pipe, which the test
# writes only once xdotool has handed every key to the X server.
mkfifo "$work/busy"
exec {busy}<>"$work/busy"
probe_input=$work/busy start_probe 60 busy
xdotool type 'a'
xdotool key Up
xdotool type 'B'
xdotool key F1 alt+x ctrl+c Escape
grep -q '^busy done$' "$work/out" && fail "the probe was done before the keys were typed"
echo done >&"$busy"
exec {busy}>&-
wait_for_lines "$work/out" '^busy done$' 1 10 || fail "the probe never got done"
wait_for_lines "$work/out" '^27$' 1 10 || fail "the typed-ahead keys did not arrive"
"$python" "$here/close_window.py" "$WINDOW" || fail "could not ask the window to close"
finish_probe
expected='97
0,72
66
0,59
0,45
3
27
close'
seen=$(keys_seen)
[[ $seen == "$expected" ]] || {
    diff <(echo "$expected") <(echo "$seen")
    fail "keys typed ahead did not arrive in order, or closing gave no close request"
}

# --- The title: F2, F3 and F4 make the probe say what the editor says.
start_probe 60
[[ $(window_title "$WINDOW") == ZEBO ]] || fail "the first title is $(window_title "$WINDOW")"
watch_titles "$WINDOW" "$work/titles" || fail "the window's titles could not be watched"
xdotool key F2
wait_for_title "$WINDOW" "ZEBO - PIC.TXT" 10 || fail "saved: the title is $(window_title "$WINDOW")"
xdotool key F3
wait_for_title "$WINDOW" "ZEBO - PIC.TXT (unsaved)" 10 ||
    fail "unsaved: the title is $(window_title "$WINDOW")"
xdotool key F4
# The event, for a few seconds: the watch sees it however late this looks.
wait_for_title_seen "$work/titles" \
    "ZEBO - PIC.TXT (unsaved) - the unsaved picture was kept in /rescued/picture.txt" 10 ||
    fail "rescued: the titles were $(titles_seen "$work/titles")"
# A few seconds later the event is gone again.
wait_for_title "$WINDOW" "ZEBO - PIC.TXT (unsaved)" 10 ||
    fail "after the event: the title is $(window_title "$WINDOW")"
xdotool key Escape Escape
finish_probe

echo "PASS"
