#!/bin/bash
# The settings file under a real X server: each key of
# ~/.config/zebo/zebo.conf sets the window (scale, aspect, full screen,
# screenshot scale), a bad line is named on standard error and ignored, and
# the command line overrides the file. Under a window manager, which
# leaves a window that fits the screen at the size it asks for.
#
# Usage: settings_test.sh ZEBO PYTHON
set -u
zebo=$(realpath "$1")
python=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb_session.sh"

begin_session
fail() {
    echo "FAIL: $*"
    grep -vE '^zebo: (presented|key down) ' "$work/err"
    exit 1
}
start_xvfb "$work/x" || exit 1
start_openbox "$work/openbox" || exit 1
export XDG_STATE_HOME=$work/state
config=$HOME/.config/zebo/zebo.conf
mkdir -p "$(dirname "$config")" "$work/run"

# run_with SETTINGS [OPTIONS...]: zebo with that settings file (printf
# format), until its first key wait; sets WINDOW, WIDTH and HEIGHT.
run_with() {
    # shellcheck disable=SC2059
    printf "$1" >"$config"
    shift
    : >"$work/err"
    (cd "$work/run" && exec env ZEBO_TRACE_PRESENT=1 "$zebo" "$@" >"$work/out" 2>"$work/err") &
    ZEBO_PID=$!
    wait_for_lines "$work/err" '^zebo: presented wait ' 1 20 || fail "zebo never waited for a key"
    WINDOW=$(xdotool search --pid "$ZEBO_PID" --name '^ZEBO' | head -n 1)
    [[ -n $WINDOW ]] || fail "no window"
    eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
}

end_run() {
    signal_child TERM "$ZEBO_PID" || fail "zebo ended before SIGTERM"
    wait_for_exit "$ZEBO_PID" 10 || fail "zebo did not end on SIGTERM"
    ZEBO_PID=
}

# expect_size W H WHAT
expect_size() {
    [[ $WIDTH == "$1" && $HEIGHT == "$2" ]] || fail "$3: a ${WIDTH}x$HEIGHT window, not $1x$2"
}

# --- Each key.
run_with 'scale = 2\n'
expect_size 640 400 "scale = 2"
end_run
run_with '# tall pixels\naspect = 4:3\nscale = 2\n'
expect_size 640 480 "aspect = 4:3"
end_run
fullscreen() {
    xprop -id "$WINDOW" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN
}
run_with 'fullscreen = yes\n'
for ((i = 0; i < 100 * wait_patience; i++)); do
    fullscreen && break
    sleep 0.05
done
fullscreen || fail "fullscreen = yes gave a window that is not full screen"
end_run
run_with 'scale = 1\nscreenshot-scale = 3\n'
expect_size 320 200 "scale = 1"
xdotool windowfocus --sync "$WINDOW"
xdotool key Print
wait_for_lines "$work/err" '^zebo: screenshot saved as ' 1 10 || fail "Print saved no screenshot"
shot=$(sed -n 's/^zebo: screenshot saved as //p' "$work/err")
"$python" - "$work/run/$shot" <<'PY' || fail "screenshot-scale = 3 did not give a 960 x 600 PNG"
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert struct.unpack('>II', data[16:24]) == (960, 600), struct.unpack('>II', data[16:24])
PY
end_run

# --- A bad line: named with its number, and the rest still holds.
run_with 'scale = 3\nscale: 2\nfullscreen = maybe\n'
expect_size 960 600 "the lines around bad ones"
grep -qxF "zebo: $config:2: not a setting: \"scale: 2\" (a setting is key = value); the line is ignored" \
    "$work/err" || fail "line 2 was not named as it should be"
grep -qxF "zebo: $config:3: fullscreen takes yes or no, not \"maybe\"; the line is ignored" \
    "$work/err" || fail "line 3 was not named as it should be"
end_run

# --- The command line over the file.
run_with 'scale = 2\naspect = 4:3\nfullscreen = yes\n' --scale 3 --aspect 1:1 --windowed
expect_size 960 600 "--scale 3 --aspect 1:1 --windowed over the file"
fullscreen && fail "--windowed gave a full-screen window"
end_run

echo "PASS"
