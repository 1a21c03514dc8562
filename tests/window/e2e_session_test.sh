#!/bin/bash
# A long session in the window equals the same session in the play host.
# `zebo --scale 2` runs under its own Xvfb, with a window manager
# (openbox), while xdotool types: painting,
# a colour taken with Enter, the edges, an invert, the menu, a save (with
# a slip mended at the prompt), a new picture, the saved picture opened
# again, and an open of a missing file. At every snap: point of the
# session the window must show, pixel for pixel, the play host's snapshot
# of the same keys; the file the window saved must equal the play host's
# byte for byte, and so must the fatal report that ends the run.
#
# The window always shows console output: the report of "File not found"
# that ends the long run, and in two shorter runs the same report and
# "*Break*" after Ctrl+Break, are drawn in the window with "Hit any key to
# return to system", and a key ends the run. The long run has its standard
# output in a file, which gets the same text; the two shorter ones have it
# on a terminal (a pseudo-terminal), which gets nothing.
#
# Usage: e2e_session_test.sh ZEBO PYTHON TEST_SOURCE_DIR
set -u
zebo=$(realpath "$1")
python=$2
here=$(realpath "$3")
source "$here/xvfb_session.sh"
source "$here/e2e_session.sh"

# A short directory: the file names are typed at the prompt, and must fit
# its two rows.
begin_session /tmp/zebo-e2e.XXXXXX

fail() {
    echo "FAIL: $*"
    local err
    for err in "$work"/window/*.err; do
        [[ -s $err ]] && { echo "--- $(basename "$err"):"; grep -vE '^zebo: (presented|key down) ' "$err"; }
    done
    exit 1
}

cd "$work" || exit 1
files=$work/f
mkdir -p "$files" play window fb
hit_any_key=$'\r\nHit any key to return to system'

# the_rescue DIR: the one rescued picture under the state directory DIR.
the_rescue() {
    local found=("$1"/zebo/*)
    ((${#found[@]} == 1)) && [[ -f ${found[0]} ]] || return 1
    echo "${found[0]}"
}

# is_picture_file FILE: 20 lines of 20 values in print form, each a blank,
# a whole number from 0 to 247 and a blank, separated by commas, each line
# ended by a carriage return and a line feed, and nothing else.
is_picture_file() {
    "$python" - "$1" <<'PY'
import re, sys
data = open(sys.argv[1], 'rb').read()
lines = data.split(b'\r\n')
assert len(lines) == 21 and lines[20] == b'', 'not 20 lines ended by CR LF'
for number, line in enumerate(lines[:20], 1):
    items = line.split(b',')
    assert len(items) == 20, f'line {number} holds {len(items)} values'
    for item in items:
        match = re.fullmatch(rb' ([0-9]{1,3}) ', item)
        assert match and int(match[1]) <= 247, f'line {number}: {item!r}'
PY
}

# ---------------------------------------------------------------------------
# The play host: expected screens, files and console output.

e2e_long_session "$files"
long=("${E2E_SESSION[@]}")
e2e_write_script play/long.txt "$work/play" "${long[@]}"
XDG_STATE_HOME=$work/play-state "$zebo" --play play/long.txt --snap play/long-end.raw \
    >play/long.out 2>play/long.err
status=$?
((status == 0)) || fail "the play host's long session ended with status $status, not by the report"
[[ -e $files/missing.txt ]] && fail "the play host created the missing file"
mv "$files/pic.txt" play/pic.txt || fail "the play host saved no picture file"
is_picture_file play/pic.txt || fail "the play host's saved file is not a picture file"
grep -qzP '^\r\nFile not found in line 20 of module ZEBO {4} at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$' \
    play/long.out || fail "the play host's report is not the report of error 53"
play_rescue=$(the_rescue play-state) || fail "the play host rescued no picture at the fatal end"
is_picture_file "$play_rescue" || fail "the play host's rescued picture is not a picture file"
cmp -s play/pic.txt "$play_rescue" && fail "the picture changed after the open, yet the rescue is the saved file"
cmp -s play/saved.raw play/opened.raw || fail "the play host's opened picture does not look as it did when saved"
# Each snap: point must show something new, or it would prove nothing.
previous=
for name in $(e2e_snap_names "${long[@]}"); do
    [[ -n $previous ]] && cmp -s "play/$previous.raw" "play/$name.raw" &&
        fail "the keys between $previous and $name changed nothing"
    previous=$name
done

# A fatal report on the screen: the screen at the end, and the report.
fatal=(Down Right Space - Esc Down Space "\"$files/missing.txt\"" Enter)
e2e_write_script play/fatal.txt "$work/play" "${fatal[@]}"
XDG_STATE_HOME=$work/play-state-fatal "$zebo" --play play/fatal.txt --snap play/fatal-end.raw \
    >play/fatal.out 2>play/fatal.err || fail "the play host's fatal session did not end with status 0"
cmp -s play/fatal.out play/long.out || fail "the two opens of the missing file report differently"

# A break in edit mode: "*Break*" and nothing else.
break_keys=(Right Down Space + snap:before-break Ctrl+Break)
e2e_write_script play/break.txt "$work/play" "${break_keys[@]}"
XDG_STATE_HOME=$work/play-state-break "$zebo" --play play/break.txt --snap play/break-end.raw \
    >play/break.out 2>play/break.err || fail "the play host's break session did not end with status 0"
[[ $(<play/break.out) == '*Break*' ]] || fail "the play host's break wrote $(od -c play/break.out)"
cmp -s play/start.raw play/before-break.raw && fail "the keys before the break changed nothing"

# What the window draws: the console output, then the key wait's line end
# and text; drawn from the text cursor, which after the failed open stands
# at row 24, column 1 (the prompt row blanked with a line end), and after
# the refresh of edit mode on the row below the cursor's "#" (cursor row
# 2: text row 4, so row 5), column 1.
{ cat play/fatal.out && printf '%s' "$hit_any_key"; } >play/fatal.text
{ cat play/break.out && printf '%s' "$hit_any_key"; } >play/break.text
{ cat play/long.out && printf '%s' "$hit_any_key"; } >play/long.text
chars=$("$python" "$here/e2e_console_screen.py" chars play/fatal.text play/break.text \
    play/long.text) ||
    fail "cannot list the characters of the console output"
glyphs=(Esc Down Space "$chars" snap:glyphs)
e2e_write_script play/glyphs.txt "$work/play" "${glyphs[@]}"
XDG_STATE_HOME=$work/play-state-glyphs "$zebo" --play play/glyphs.txt >/dev/null 2>play/glyphs.err
(($? == 3)) || fail "the play host did not stop at the prompt with the characters typed"
"$python" "$here/e2e_console_screen.py" compose play/fatal-end.raw play/glyphs.raw "$chars" 24 1 \
    play/fatal.text play/fatal-screen.raw || fail "cannot draw the fatal report's screen"
"$python" "$here/e2e_console_screen.py" compose play/break-end.raw play/glyphs.raw "$chars" 5 1 \
    play/break.text play/break-screen.raw || fail "cannot draw the break's screen"
"$python" "$here/e2e_console_screen.py" compose play/long-end.raw play/glyphs.raw "$chars" 24 1 \
    play/long.text play/long-screen.raw || fail "cannot draw the long session's last screen"

# ---------------------------------------------------------------------------
# The window.

# On a desktop: the window manager frames and places the window.
start_xvfb "$work/x" -fbdir "$work/fb" || exit 1
start_openbox "$work/openbox" || exit 1
# Its pointer would be drawn over the window's pixels.
xdotool mousemove 0 0
# Read by e2e_drive_window.
# shellcheck disable=SC2034
E2E_PYTHON=$python E2E_HERE=$here E2E_SCREEN=$work/fb/Xvfb_screen0 E2E_SCALE=2

# start_window NAME [e2e_pty.py OUTPUT]: zebo --scale 2 with its console
# output in window/NAME.out (or on a terminal), traces in window/NAME.err;
# waits for its first key wait and focuses its window.
start_window() {
    local name=$1
    shift
    local err=$work/window/$name.err
    if (($# > 0)); then
        env ZEBO_TRACE_PRESENT=1 XDG_STATE_HOME="$work/window-state-$name" \
            "$python" "$here/e2e_pty.py" "$work/window/$name.pty" \
            "$zebo" --scale 2 2>"$err" &
    else
        env ZEBO_TRACE_PRESENT=1 XDG_STATE_HOME="$work/window-state-$name" \
            "$zebo" --scale 2 >"$work/window/$name.out" 2>"$err" &
    fi
    ZEBO_PID=$!
    wait_for_lines "$err" '^zebo: presented wait ' 1 20 || fail "$name: zebo never waited for a key"
    local window
    window=$(xdotool search --pid "$ZEBO_PID" --name '^ZEBO$' | head -n 1)
    [[ -n $window ]] || fail "$name: no window titled ZEBO"
    # Where the window's inside is on the screen, frame or no frame.
    local info
    info=$(xwininfo -id "$window")
    local x y width height
    x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    width=$(sed -n 's/^ *Width: *//p' <<<"$info")
    height=$(sed -n 's/^ *Height: *//p' <<<"$info")
    [[ $width == 640 && $height == 400 ]] || fail "$name: --scale 2 gave a ${width}x$height window"
    # shellcheck disable=SC2034
    E2E_X=$x E2E_Y=$y
    timeout $((10 * wait_patience)) xdotool windowfocus --sync "$window" || fail "$name: cannot focus the window"
}

# finish_window NAME: the run must end by itself with status 0.
finish_window() {
    wait_for_exit "$ZEBO_PID" 30 || fail "$1: the run did not end"
    ZEBO_PID=
    if ((EXIT_STATUS != 0)); then
        # Seen on a loaded machine: SDL's wake-up message, sent to the window
        # on SDL's second X connection while it waits for events, reaches
        # the server after the window is gone, and Xlib ends the program.
        grep -q 'X_SendEvent' "$work/window/$1.err" &&
            echo "note: an X error on X_SendEvent ended $1 after its window was closed"
        fail "$1: the run ended with status $EXIT_STATUS"
    fi
}

# --- The long session, console output to a file: the report is drawn in
# the window, which waits for a key, and is in the file as well.
start_window long
e2e_drive_window "$work/play" "${long[@]}" snap:long-screen ||
    fail "long session: the window went its own way"
child_running "$ZEBO_PID" || fail "long session: the run ended without waiting for a key"
xdotool key space
finish_window long
{ cat play/long.text && printf '\r\n'; } >play/long.copy
cmp play/long.copy window/long.out ||
    fail "standard output is not what the window showed: $(od -c window/long.out)"
cmp play/pic.txt "$files/pic.txt" || fail "the window saved another file than the play host"
window_rescue=$(the_rescue window-state-long) || fail "the window rescued no picture"
cmp "$play_rescue" "$window_rescue" || fail "the window rescued another picture than the play host"
[[ -e $files/missing.txt ]] && fail "the window created the missing file"

# on_terminal_run NAME KEYS...: a run with standard output on a terminal,
# driven by KEYS and then waiting for a key with play/NAME-screen.raw on
# the window; one key ends it, and nothing reaches the terminal.
on_terminal_run() {
    local name=$1
    shift
    start_window "$name" pty
    e2e_drive_window "$work/play" "$@" "snap:$name-screen" ||
        fail "$name: the window did not show the console output as drawn from the play host"
    child_running "$ZEBO_PID" || fail "$name: the run ended without waiting for a key"
    xdotool key space
    finish_window "$name"
    local i
    for ((i = 0; i < 200 * wait_patience; i++)); do
        [[ -e window/$name.pty ]] && break
        sleep 0.05
    done
    [[ -e window/$name.pty ]] || fail "$name: the terminal was never let go"
    [[ -s window/$name.pty ]] && fail "$name: the terminal got $(od -c "window/$name.pty")"
    return 0
}

# --- A fatal report and a break, standard output on a terminal.
on_terminal_run fatal "${fatal[@]}"
cmp "$(the_rescue play-state-fatal)" "$(the_rescue window-state-fatal)" ||
    fail "fatal: the window rescued another picture than the play host"
on_terminal_run break "${break_keys[@]}"

echo "PASS"
