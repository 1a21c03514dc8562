#!/bin/bash
# The display going away ends the run with the rescue of the unsaved
# picture and status 0, never through Xlib ending the program: the X
# server killed while the program waits for a key, and killed while a save
# waits to write (into a pipe that is full); the program's connection
# killed by another client (xdotool windowkill); its window destroyed by
# another client.
#
# Usage: display_lost_test.sh ZEBO PYTHON TEST_SOURCE_DIR
set -u
zebo=$(realpath "$1")
python=$2
here=$(realpath "$3")
source "$here/xvfb_session.sh"

FILLER_PID=
session_cleanup() {
    [[ -n $FILLER_PID ]] && { signal_child TERM "$FILLER_PID"; wait "$FILLER_PID" 2>/dev/null; }
}
begin_session
fail() {
    echo "FAIL: $*"
    grep -vE '^zebo: (presented|key down) ' "$work/err"
    exit 1
}
mkdir -p "$work/f"

# start_painted NAME: zebo in $work/f with one cell painted (an unsaved
# picture), its rescue store in $work/state-NAME.
start_painted() {
    : >"$work/err"
    export XDG_STATE_HOME=$work/state-$1
    (cd "$work/f" && exec env ZEBO_TRACE_PRESENT=1 "$zebo" --scale 1 >"$work/out" 2>"$work/err") &
    ZEBO_PID=$!
    wait_for_lines "$work/err" '^zebo: presented wait ' 1 20 || fail "$1: zebo never waited for a key"
    WINDOW=$(xdotool search --pid "$ZEBO_PID" --name '^ZEBO' | head -n 1)
    [[ -n $WINDOW ]] || fail "$1: no window"
    xdotool windowfocus --sync "$WINDOW"
    xdotool key space
    wait_for_lines "$work/err" '^zebo: presented wait ' 2 10 || fail "$1: the key did nothing"
}

# ends_with_the_rescue NAME: the run ends by itself, status 0, having said
# why and kept the picture.
ends_with_the_rescue() {
    wait_for_exit "$ZEBO_PID" 10 || fail "$1: the run did not end"
    ZEBO_PID=
    ((EXIT_STATUS == 0)) || fail "$1: the run ended with status $EXIT_STATUS"
    grep -q '^zebo: the display went away: ' "$work/err" || fail "$1: nothing said why the run ended"
    local kept=("$XDG_STATE_HOME"/zebo/picture-*.txt)
    [[ -f ${kept[0]} ]] || fail "$1: no picture was kept"
    grep -q "^zebo: the unsaved picture was kept in ${kept[0]}\$" "$work/err" ||
        fail "$1: the rescue was not named"
}

# --- The X server killed while the program waits.
start_xvfb "$work/x1" || exit 1
start_painted server-killed
stop_xvfb
ends_with_the_rescue server-killed

# --- The connection killed, and the window destroyed, by another client.
start_xvfb "$work/x2" || exit 1
start_painted connection-killed
xdotool windowkill "$WINDOW"
ends_with_the_rescue connection-killed
start_painted window-destroyed
"$python" - "$WINDOW" <<'PY' || fail "could not destroy the window"
import ctypes, ctypes.util, sys
xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library('X11') or 'libX11.so.6')
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
display = xlib.XOpenDisplay(None)
xlib.XDestroyWindow(display, int(sys.argv[1], 0))
xlib.XSync(display, 0)
PY
ends_with_the_rescue window-destroyed
stop_xvfb

# --- The X server killed in the middle of a save: the picture file is a
# pipe whose buffer another program has filled, so the save waits to write.
start_xvfb "$work/x3" || exit 1
mkfifo "$work/f/pic.txt"
"$python" - "$work/f/pic.txt" >"$work/filler" <<'PY' &
import fcntl, os, sys, time
path = sys.argv[1]
reader = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
writer = os.open(path, os.O_WRONLY | os.O_NONBLOCK)
fcntl.fcntl(writer, 1031, 4096)  # F_SETPIPE_SZ: one page
try:
    while True:
        os.write(writer, b'x' * 512)
except BlockingIOError:
    pass
print('full', flush=True)
time.sleep(300)
PY
FILLER_PID=$!
wait_for_lines "$work/filler" '^full$' 1 10 || fail "the pipe was not filled"
start_painted mid-save
xdotool key Escape Down Down space
xdotool type --delay 12 pic.txt
xdotool key Return
for ((i = 0; i < 200 * wait_patience; i++)); do
    ls -l "/proc/$ZEBO_PID/fd" 2>/dev/null | grep -q "$work/f/pic.txt" && break
    sleep 0.05
done
ls -l "/proc/$ZEBO_PID/fd" | grep -q "$work/f/pic.txt" || fail "the save never opened the file"
# Nothing can go into the full pipe: a save that has it open is waiting.
child_running "$ZEBO_PID" || fail "the save did not wait for the full pipe"
stop_xvfb
ends_with_the_rescue mid-save

echo "PASS"
