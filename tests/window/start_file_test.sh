#!/bin/bash
# A picture named on the command line opens in the window whatever its path
# holds: `my sprite, v2.txt`, `hero+1.txt`, `ø.txt` and a path of more than
# 300 characters each show the picture that ABRIR of the same file shows,
# and the title names the path as given. Two of them are opened the way a
# desktop opens a file with ZEBO: GIO's launcher (that of GNOME's file
# manager) reads the desktop entry and runs its Exec line for the file; so
# is a PNG that PIL makes here (indexed on the VGA palette, the same cells),
# which must show the same picture. A
# missing file gives ABRIR's report, in the window and copied to standard
# output, and waits for a key.
#
# Usage: start_file_test.sh ZEBO PYTHON TEST_SOURCE_DIR DESKTOP_ENTRY
set -u
zebo=$(realpath "$1")
python=$2
here=$(realpath "$3")
entry=$(realpath "$4")
source "$here/xvfb_session.sh"

begin_session

fail() {
    echo "FAIL: $*"
    [[ -f $work/err ]] && { echo "--- zebo's standard error:"; grep -v '^zebo: presented ' "$work/err"; }
    exit 1
}
command -v gio >/dev/null || fail "gio is missing: tools/bootstrap.sh --package installs libglib2.0-bin"

cd "$work" || exit 1
export XDG_STATE_HOME=$work/state
export LANG=C.UTF-8
mkdir -p fb files bin "$HOME/.config/zebo" share/applications
echo 'scale = 2' >"$HOME/.config/zebo/zebo.conf"
# The desktop that launches: the entry, and zebo on the PATH.
cp "$entry" share/applications/
ln -s "$zebo" bin/zebo

# Every cell a colour of its own, and the screen that ABRIR of it gives.
"$python" - files/p.txt <<'PY'
import sys
cells = [1 + (k * 37) % 247 for k in range(400)]
rows = [",".join(f" {v} " for v in cells[r * 20:(r + 1) * 20]) + "\r\n" for r in range(20)]
open(sys.argv[1], "w", newline="").write("".join(rows))
PY
(cd files && printf '%s\n' 'Esc Down Space "p.txt" Enter' | "$zebo" --play - --snap ../menu.raw)
(($? == 3)) || fail "ABRIR of p.txt in the play host did not stop at a key wait"
# The same cells as an image, made by PIL, not by zebo: 8 bits a pixel on
# the VGA palette widened as a PNG holds it, each cell 2 x 2 pixels (an
# enlarged picture). PIL is Debian's, for Debian's own python.
/usr/bin/python3 -c 'import PIL.Image' 2>/dev/null ||
    fail "/usr/bin/python3 has no PIL: tools/bootstrap.sh --test installs python3-pil"
/usr/bin/python3 - "files/my sprite.png" "$here" <<'PY' || fail "PIL could not make the PNG"
import sys
sys.path.insert(0, sys.argv[2])
from compare_window import vga_palette, widen
from PIL import Image
cells = [1 + (k * 37) % 247 for k in range(400)]
image = Image.new("P", (40, 40))
image.putpalette([widen(c) for entry in vga_palette() for c in entry])
image.putdata([cells[(y // 2) * 20 + x // 2] for y in range(40) for x in range(40)])
image.save(sys.argv[1])
PY

long=$work/files
while ((${#long} < 300)); do long=$long/$(printf 'd%.0s' {1..40}); done
mkdir -p "$long"
long="$long/hero+1, long.txt"

start_xvfb "$work/x" -fbdir "$work/fb" || exit 1

# opened_in_window PATH: the window that shows PATH's picture; sets WINDOW
# and ZEBO_PID.
opened_in_window() {
    wait_for_lines "$work/err" '^zebo: presented wait ' 1 20 || fail "zebo never waited for a key for $1"
    WINDOW=$(xdotool search --name '^ZEBO' | head -n 1)
    [[ -n $WINDOW ]] || fail "no window for $1"
    if [[ -z $ZEBO_PID ]]; then
        # Started by the launcher: not this shell's child, so known by its
        # start time too.
        ZEBO_PID=$(xdotool getwindowpid "$WINDOW")
        ZEBO_START=$(process_start "$ZEBO_PID")
    fi
    wait_for_title "$WINDOW" "ZEBO - $1" 10 || fail "the title is '$(window_title "$WINDOW")' for $1"
    eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
    "$python" "$here/compare_window.py" fb/Xvfb_screen0 menu.raw "$X" "$Y" 2 10 ||
        fail "the window does not show what ABRIR shows, for $1"
}

end_zebo() {
    if [[ -z ${ZEBO_START:-} ]]; then
        signal_child TERM "$ZEBO_PID" || fail "zebo ended before SIGTERM"
        wait_for_exit "$ZEBO_PID" 10 || fail "zebo did not end on SIGTERM"
        ZEBO_PID=
        return
    fi
    [[ -n $ZEBO_START && $(process_start "$ZEBO_PID") == "$ZEBO_START" ]] ||
        fail "zebo ended before SIGTERM"
    kill -TERM "$ZEBO_PID"
    local i
    for ((i = 0; i < 200 * wait_patience; i++)); do
        [[ $(process_start "$ZEBO_PID") == "$ZEBO_START" ]] || break
        sleep 0.05
    done
    [[ $(process_start "$ZEBO_PID") == "$ZEBO_START" ]] && fail "zebo did not end on SIGTERM"
    ZEBO_PID= ZEBO_START=
}

# --- From the command line.
for path in "$work/files/my sprite, v2.txt" "$work/files/ø.txt" "$long"; do
    cp files/p.txt "$path"
    : >"$work/err"
    ZEBO_TRACE_PRESENT=1 "$zebo" "$path" >"$work/out" 2>"$work/err" &
    ZEBO_PID=$!
    opened_in_window "$path"
    end_zebo
done

# --- As a desktop opens a file with ZEBO. The launcher starts zebo and
# returns; the window's process is the one to end.
for path in "$work/files/hero+1.txt" "$work/files/my sprite, v2.txt" "$work/files/my sprite.png"; do
    [[ $path == *.png ]] || cp files/p.txt "$path"
    : >"$work/err"
    env ZEBO_TRACE_PRESENT=1 PATH="$work/bin:$PATH" XDG_DATA_DIRS="$work/share" \
        XDG_DATA_HOME="$work/none" gio launch "$work/share/applications/org.zebo.zebo.desktop" \
        "$path" >"$work/out" 2>"$work/err" || fail "gio could not launch the entry for $path"
    ZEBO_PID=
    opened_in_window "$path"
    end_zebo
done

# --- A missing file: ABRIR's report, the same as for a missing name typed
# at the prompt, then the key wait in the window.
(cd files && printf '%s\n' 'Esc Down Space "none.txt" Enter' | "$zebo" --play - >../typed.out)
: >"$work/err"
ZEBO_TRACE_PRESENT=1 "$zebo" "$work/files/hero+2.txt" >"$work/out" 2>"$work/err" &
ZEBO_PID=$!
wait_for_lines "$work/out" 'Hit any key' 1 20 || fail "no report for a missing file: $(cat -A "$work/out")"
grep -q 'File not found in line 20 of module ZEBO' typed.out || fail "ABRIR's report is $(cat -A typed.out)"
cmp -s -n "$(stat -c %s typed.out)" typed.out "$work/out" ||
    fail "the report is $(cat -A "$work/out"), ABRIR's $(cat -A typed.out)"
# The open fails before edit mode's first key wait: the first wait is the
# one for the key that ends the run.
wait_for_lines "$work/err" '^zebo: presented wait ' 1 20 || fail "zebo never waited for the key"
WINDOW=$(xdotool search --name '^ZEBO' | head -n 1)
xdotool windowfocus --sync "$WINDOW"
xdotool key space
wait_for_exit "$ZEBO_PID" 20 || fail "a key did not end the run after the report"
ZEBO_PID=
((EXIT_STATUS == 0)) || fail "the report's run ended with status $EXIT_STATUS"

echo "PASS"
