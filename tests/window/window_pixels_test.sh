#!/bin/bash
# The window shows what the program drew: `zebo --scale 2` under Xvfb must
# show, pixel for pixel and scaled back by 2, the play host's snapshot of
# the same keys, in the colours of the VGA palette; resized, the picture
# takes the largest whole scale, centred in black. Also: --aspect 4:3 gives
# a 4:3 picture of the same rows, Print Screen saves a PNG screenshot in the
# current directory and reaches nothing else, and closing the window ends
# the run in order.
#
# Usage: window_pixels_test.sh ZEBO PYTHON TEST_SOURCE_DIR
set -u
zebo=$(realpath "$1")
python=$2
here=$(realpath "$3")
source "$here/xvfb_session.sh"

begin_session

fail() {
    echo "FAIL: $*"
    [[ -f $work/err ]] && { echo "--- zebo's standard error:"; cat "$work/err"; }
    exit 1
}

cd "$work" || exit 1
export XDG_STATE_HOME=$work/state  # a rescued picture must not land in the user's home
mkdir -p fb shots

# The expected screens, from the play host.
: >empty.txt
"$zebo" --play empty.txt --snap start.raw
(($? == 3)) || fail "the play host did not stop at the first key wait"
keys='Right Right Down Space + + Down Space'
echo "$keys" >keys.txt
"$zebo" --play keys.txt --snap keys.raw
(($? == 3)) || fail "the play host did not stop after the keys"
cmp -s start.raw keys.raw && fail "the keys changed nothing, so they would prove nothing"

start_xvfb "$work/x" -fbdir "$work/fb" || exit 1

# start_zebo ARGS...: runs zebo in shots/, waits for its first key wait.
start_zebo() {
    # Emptied here, not by the background start's redirection: the wait
    # below must not find the last run's lines before that runs.
    : >"$work/err"
    (cd shots && exec env ZEBO_TRACE_PRESENT=1 "$zebo" "$@" >"$work/out" 2>"$work/err") &
    ZEBO_PID=$!
    wait_for_lines "$work/err" '^zebo: presented wait ' 1 20 || fail "zebo never waited for a key"
    WINDOW=$(xdotool search --name '^ZEBO$' | head -n 1)
    [[ -n $WINDOW ]] || fail "no window titled ZEBO"
    eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
    xdotool windowfocus --sync "$WINDOW"
}

close_zebo() {
    "$python" "$here/close_window.py" "$WINDOW" || fail "could not ask the window to close"
    wait_for_exit "$ZEBO_PID" 20 || fail "closing the window did not end the run"
    ZEBO_PID=
    ((EXIT_STATUS == 0)) || fail "closing the window ended with status $EXIT_STATUS"
}

# --- Square pixels at scale 2.
start_zebo --scale 2
[[ $WIDTH == 640 && $HEIGHT == 400 ]] || fail "--scale 2 gave a ${WIDTH}x$HEIGHT window"
"$python" "$here/compare_window.py" fb/Xvfb_screen0 start.raw "$X" "$Y" 2 10 ||
    fail "the start screen differs from the play host's"
# shellcheck disable=SC2086
xdotool key Right Right Down space plus plus Down space
"$python" "$here/compare_window.py" fb/Xvfb_screen0 keys.raw "$X" "$Y" 2 10 ||
    fail "the screen after the keys differs from the play host's"

# A resized window: the largest whole scale that fits (3 for 1000 x 700),
# centred in black.
xdotool windowmove --sync "$WINDOW" 0 0
xdotool windowsize --sync "$WINDOW" 1000 700
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
[[ $WIDTH == 1000 && $HEIGHT == 700 ]] || fail "the window did not take the size 1000 x 700"
"$python" "$here/compare_window.py" fb/Xvfb_screen0 keys.raw $((X + 20)) $((Y + 50)) 3 10 ||
    fail "the resized window does not show the picture at scale 3, centred"
"$python" "$here/compare_window.py" bars fb/Xvfb_screen0 "$X" "$Y" 1000 700 20 50 960 600 ||
    fail "the resized window is not black around the picture"
xdotool windowsize --sync "$WINDOW" 640 400
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
"$python" "$here/compare_window.py" fb/Xvfb_screen0 keys.raw "$X" "$Y" 2 10 ||
    fail "the window back at 640 x 400 does not show the picture at scale 2"

# Print Screen: a PNG of the screen, named by the time, and no key. The
# line on standard error comes once the file is whole.
xdotool key Print
wait_for_lines "$work/err" '^zebo: screenshot saved as ' 1 10 || fail "Print Screen saved no screenshot"
shot=$(sed -n 's/^zebo: screenshot saved as //p' "$work/err" | head -n 1)
[[ $shot == /* ]] || shot=shots/$shot
[[ -f $shot ]] || fail "the screenshot $shot is not there"
[[ $(basename "$shot") =~ ^zebo-[0-9]{8}-[0-9]{6}\.png$ ]] || fail "screenshot named $shot"
"$python" - "$shot" <<'PY' || fail "the screenshot is not a 320 x 200 indexed PNG"
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'no PNG signature'
assert data[12:16] == b'IHDR'
width, height, depth, colour_type = struct.unpack('>IIBB', data[16:26])
assert (width, height, depth, colour_type) == (320, 200, 8, 3), (width, height, depth, colour_type)
PY
"$python" "$here/compare_window.py" fb/Xvfb_screen0 keys.raw "$X" "$Y" 2 1 ||
    fail "Print Screen changed the screen"
close_zebo
[[ -s $work/out ]] && fail "closing the window wrote console output"

# --- Tall pixels: the same picture at 4:3.
start_zebo --scale 2 --aspect 4:3
[[ $WIDTH == 640 && $HEIGHT == 480 ]] || fail "--scale 2 --aspect 4:3 gave a ${WIDTH}x$HEIGHT window"
"$python" "$here/compare_window.py" fb/Xvfb_screen0 start.raw "$X" "$Y" 2 10 tall ||
    fail "the 4:3 start screen is not the play host's rows stretched"
close_zebo

echo "PASS"
