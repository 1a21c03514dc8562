#!/bin/bash
# ZEBO on a desktop with a window manager (Debian's openbox, in this
# test's own X server): the first window fits the screen with its frame, a
# --scale too large says so and fits as well; Ctrl+F5 and Print Screen each
# make one screenshot however long they are held (while the key's repeats
# reach the program), in the pictures folder that user-dirs.dirs names,
# never through a link planted under the next name, and the title tells of
# it; Alt+Enter held toggles full screen once.
# The title follows the picture: unsaved after an edit, the file's name
# after a save, and a picture kept in the rescue store for a while.
#
# Usage: desktop_test.sh ZEBO PYTHON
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
shots=$HOME/Screens
mkdir -p "$shots" "$HOME/.config" "$HOME/Pictures"
# The desktop's pictures folder, not ~/Pictures.
echo 'XDG_PICTURES_DIR="$HOME/Screens"' >"$HOME/.config/user-dirs.dirs"

start_zebo() {
    : >"$work/err"
    ZEBO_TRACE_PRESENT=1 "$zebo" "$@" >"$work/out" 2>"$work/err" &
    ZEBO_PID=$!
    wait_for_lines "$work/err" '^zebo: presented wait ' 1 20 || fail "zebo never waited for a key"
    WINDOW=$(xdotool search --pid "$ZEBO_PID" --name '^ZEBO' | head -n 1)
    [[ -n $WINDOW ]] || fail "no window"
}

end_zebo() {
    signal_child TERM "$ZEBO_PID" || fail "zebo ended before SIGTERM"
    wait_for_exit "$ZEBO_PID" 10 || fail "zebo did not end on SIGTERM"
    ZEBO_PID=
}

# fits_with_frame: the window and its frame lie in the work area, and the
# window has the largest whole scale at which they do.
fits_with_frame() {
    local extents area
    extents=$(xprop -id "$WINDOW" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ' ')
    area=$(xprop -root _NET_WORKAREA | sed -n 's/.* = //p' | tr -d ' ' | cut -d, -f1-4)
    [[ -n $extents && -n $area ]] || fail "no frame extents ($extents) or work area ($area)"
    local left right top bottom ax ay aw ah
    IFS=, read -r left right top bottom <<<"$extents"
    IFS=, read -r ax ay aw ah <<<"$area"
    local x y w h
    x=$(xwininfo -id "$WINDOW" | sed -n 's/^ *Absolute upper-left X: *//p')
    y=$(xwininfo -id "$WINDOW" | sed -n 's/^ *Absolute upper-left Y: *//p')
    w=$(xwininfo -id "$WINDOW" | sed -n 's/^ *Width: *//p')
    h=$(xwininfo -id "$WINDOW" | sed -n 's/^ *Height: *//p')
    ((x - left >= ax && y - top >= ay && x + w + right <= ax + aw && y + h + bottom <= ay + ah)) ||
        fail "the window ${w}x$h at $x,$y with its frame ($extents) leaves the work area ($area)"
    local scale=$(((aw - left - right) / 320))
    (((ah - top - bottom) / 200 < scale)) && scale=$(((ah - top - bottom) / 200))
    ((w == 320 * scale && h == 200 * scale)) ||
        fail "a ${w}x$h window where scale $scale fits with the frame"
    ((left + right + top + bottom > 0)) || fail "openbox gave the window no frame"
}

# --- The first window, with no options and with a scale too large.
start_zebo
fits_with_frame
[[ $(window_title "$WINDOW") == ZEBO ]] || fail "the title is $(window_title "$WINDOW")"
end_zebo
start_zebo --scale 16
fits_with_frame
grep -qE '^zebo: scale 16 makes a window larger than the screen .*; using scale [0-9]+$' \
    "$work/err" || fail "--scale 16 was not said to be too large"
end_zebo

# --- Screenshots: held, each key makes one.
start_zebo --scale 2
watch_titles "$WINDOW" "$work/titles" || fail "the window's titles could not be watched"
xdotool windowactivate --sync "$WINDOW"
shots_taken() { find "$shots" -name 'zebo-*.png' -type f | wc -l; }
key_downs() { grep -c '^zebo: key down ' "$work/err"; }
# hold_repeating KEYS: holds KEYS down until the X server's key repeat
# has reached the program (more key-down events than the keys pressed, or
# else "one a press" was never put to the test), then lets go. Each later
# key is taken after every repeat before it, so what a later step counts
# includes whatever the repeats did.
hold_repeating() {
    local before pressed
    before=$(key_downs)
    pressed=$(($(tr -cd + <<<"$1" | wc -c) + 1))
    xdotool keydown "$1"
    if ! wait_for_lines "$work/err" '^zebo: key down ' $((before + pressed + 1)) 10; then
        xdotool keyup "$1"
        fail "$1 held gave $(($(key_downs) - before)) key-down events for $pressed keys: no repeat"
    fi
    xdotool keyup "$1"
}
# eventually SECONDS COMMAND...: until COMMAND succeeds.
eventually() {
    local seconds=$1 i
    shift
    for ((i = 0; i < seconds * 20 * wait_patience; i++)); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}
hold_repeating ctrl+F5
(($(shots_taken) == 1)) || fail "Ctrl+F5 held made $(shots_taken) screenshots"
shot=$(find "$shots" -name 'zebo-*.png' -type f)
wait_for_title_seen "$work/titles" "ZEBO - screenshot saved as $shot" 10 ||
    fail "after Ctrl+F5 the titles were $(titles_seen "$work/titles")"
hold_repeating Print
(($(shots_taken) == 2)) || fail "Print held made $(($(shots_taken) - 1)) screenshots, or Ctrl+F5's repeats made some"
[[ -z $(ls -A "$HOME/Pictures") ]] || fail "a screenshot went to ~/Pictures"

# A link planted under every name the next screenshot could take in the
# next minute, dangling or to a file of the user's: none is followed.
echo mine >"$work/mine.png"
now=$(date +%s)
for ((t = now; t < now + 60; t++)); do
    stamp=$(date -d "@$t" +%Y%m%d-%H%M%S)
    for suffix in "" -2 -3; do
        ln -s "$work/planted-$stamp$suffix.png" "$shots/zebo-$stamp$suffix.png" 2>/dev/null
    done
    ln -s "$work/mine.png" "$shots/zebo-$stamp-4.png" 2>/dev/null
done
xdotool key ctrl+F5
wait_for_lines "$work/err" '^zebo: screenshot saved as ' 3 10 || fail "no third screenshot"
(($(shots_taken) == 3)) || fail "$(shots_taken) screenshot files after the third"
ls "$work"/planted-* >/dev/null 2>&1 && fail "a planted link was written through"
[[ $(<"$work/mine.png") == mine ]] || fail "a planted link to a file of the user's was written through"
"$python" - "$(sed -n 's/^zebo: screenshot saved as //p' "$work/err" | tail -n 1)" <<'PY' ||
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n' and struct.unpack('>II', data[16:24]) == (320, 200)
PY
    fail "the third screenshot is not a 320 x 200 PNG"

# --- Alt+Enter held: full screen once, and again back.
fullscreen() { xprop -id "$WINDOW" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
not_fullscreen() { ! fullscreen; }
hold_repeating alt+Return
(($(grep -c '^zebo: fullscreen toggled ' "$work/err") == 1)) ||
    fail "Alt+Enter held toggled $(grep -c '^zebo: fullscreen toggled ' "$work/err") times"
(($(shots_taken) == 3)) || fail "$(shots_taken) screenshot files after the held Print and the third"
eventually 10 fullscreen || fail "Alt+Enter did not make the window full screen"
xdotool key alt+Return
wait_for_lines "$work/err" '^zebo: fullscreen toggled ' 2 10 || fail "a second Alt+Enter toggled nothing"
eventually 10 not_fullscreen || fail "a second Alt+Enter did not end full screen"
end_zebo

# --- The title follows the picture.
mkdir -p "$work/f"
: >"$work/err"
(cd "$work/f" && exec env ZEBO_TRACE_PRESENT=1 "$zebo" --scale 2 >"$work/out" 2>"$work/err") &
ZEBO_PID=$!
wait_for_lines "$work/err" '^zebo: presented wait ' 1 20 || fail "zebo never waited for a key"
WINDOW=$(xdotool search --pid "$ZEBO_PID" --name '^ZEBO' | head -n 1)
watch_titles "$WINDOW" "$work/titles" || fail "the window's titles could not be watched"
xdotool windowactivate --sync "$WINDOW"
xdotool key space
wait_for_title "$WINDOW" "ZEBO (unsaved)" 10 || fail "after an edit the title is $(window_title "$WINDOW")"
xdotool key Escape Down Down space
xdotool type --delay 12 pic.txt
xdotool key Return
wait_for_title "$WINDOW" "ZEBO - pic.txt" 10 || fail "after a save the title is $(window_title "$WINDOW")"
[[ -f $work/f/pic.txt ]] || fail "the save wrote no pic.txt"
xdotool key Right space
wait_for_title "$WINDOW" "ZEBO - pic.txt (unsaved)" 10 ||
    fail "after an edit of the saved picture the title is $(window_title "$WINDOW")"
# NOVO: the unsaved picture goes to the rescue store, and the title says so
# (for a few seconds: the watch sees it however late this looks).
xdotool key Escape Up Up space
wait_for_title_seen "$work/titles" \
    "* - the unsaved picture was kept in $XDG_STATE_HOME/zebo/picture-*" 10 ||
    fail "after NOVO the titles were $(titles_seen "$work/titles")"
end_zebo

echo "PASS"
