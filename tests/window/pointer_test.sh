#!/bin/bash
# The mouse in a real window types what the play host's pointer tokens
# type: `zebo` under Xvfb, driven by xdotool (moves, presses, drags, the
# wheel, the right and middle buttons, Alt with the left), must show after
# every step the play host's snapshot of the same pointer script, at scale
# 1, at scale 3 and at 4:3. Presses on the black bars do nothing. F1 shows
# the help over the picture and hides it again, a screenshot taken while it
# shows has the picture alone, and a press while it shows only hides it.
# At the end of a run F1 is a key like any other.
#
# Usage: pointer_test.sh ZEBO PYTHON TEST_SOURCE_DIR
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
export XDG_STATE_HOME=$work/state
mkdir -p fb shots

# The steps, as the play host's tokens; alt+click is the left button with
# Alt held, which is pick:X,Y for the play host; click+Space is a click and
# then Space, both waiting when the window next looks: the key still comes
# after the click's keys. Each step is one straight
# stroke, so however the server groups the pointer's moves the cells are
# the same.
steps=(
    'click:107,51'             # paint cell (5, 5)
    'drag:75,19;100,19;150,19' # paint (1, 1) to (1, 10)
    'erase:107,19'             # clear (1, 5)
    'click:60,2'               # the strip: colour 60
    'pick:83,19'               # the colour of (1, 2): 15
    'wheel:3'                  # colour 18
    'wheel:-1'                 # colour 17
    'alt+click:107,51'         # the colour of (5, 5): 15
    'erasedrag:72,19;100,19'   # clear (1, 1) to (1, 4)
    'click:30,166'             # highlight SALVAR from edit mode
    'wheel:1'                  # menu: up to ABRIR
    'click:30,150'             # menu: up to NOVO
    'click:100,100'            # a cell from the menu: back to edit mode, paint (11, 4)
    'click+Space:120,90'       # paint (10, 7) and at once Space, which clears it again
)

# The expected screens: the play host's snapshot after each step.
script=
for i in "${!steps[@]}"; do
    token=${steps[$i]}
    [[ $token == alt+click:* ]] && token=pick:${token#alt+click:}
    [[ $token == click+Space:* ]] && token="click:${token#click+Space:} Space"
    script+="$token snap:step$i.raw "
done
echo "$script" >steps.keys
"$zebo" --play steps.keys --snap start-unused.raw 2>play.err
status=$?
((status == 3)) || fail "the play host did not run the steps (status $status): $(cat play.err)"
: >empty.keys
"$zebo" --play empty.keys --snap start.raw
for ((i = 1; i < ${#steps[@]}; i++)); do
    cmp -s "step$((i - 1)).raw" "step$i.raw" && fail "step $i (${steps[$i]}) changes nothing"
done
echo 'click:120,40 snap:bars.raw' >bars.keys
"$zebo" --play bars.keys

start_xvfb "$work/x" -fbdir "$work/fb" || exit 1

start_zebo() {
    # Emptied here, not by the background start's redirection: the wait
    # below must not find the last run's lines before that runs.
    : >"$work/err"
    (cd shots && exec env ZEBO_TRACE_PRESENT=1 "$zebo" "$@" >"$work/out" 2>"$work/err") &
    ZEBO_PID=$!
    wait_for_lines "$work/err" '^zebo: presented wait ' 1 30 || fail "zebo never waited for a key"
    WINDOW=$(xdotool search --name '^ZEBO$' | head -n 1)
    [[ -n $WINDOW ]] || fail "no window titled ZEBO"
    eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
    xdotool windowfocus --sync "$WINDOW"
}

close_zebo() {
    "$python" "$here/close_window.py" "$WINDOW" || fail "could not ask the window to close"
    wait_for_exit "$ZEBO_PID" 30 || fail "closing the window did not end the run"
    ZEBO_PID=
}

# point X Y: moves the pointer over picture pixel X,Y of the window (whose
# picture starts at OFFSET_X, OFFSET_Y of it).
point() {
    local at
    at=$("$python" "$here/window_point.py" "$1" "$2" "$SCALE" $TALL)
    xdotool mousemove --window "$WINDOW" --sync $((${at% *} + OFFSET_X)) $((${at#* } + OFFSET_Y))
}

# act TOKEN: does with the mouse what the token says.
act() {
    local token=$1 points point
    local xy=${token#*:}
    xy=${xy/,/ }
    case $token in
    # shellcheck disable=SC2086
    click:*) point $xy && xdotool click 1 ;;
    erase:*) point $xy && xdotool click 3 ;;
    pick:*) point $xy && xdotool click 2 ;;
    alt+click:*) point $xy && xdotool keydown alt click 1 ;;
    click+Space:*)
        # Both wait for the window at once: it is stopped while they come.
        signal_child STOP "$ZEBO_PID" || fail "zebo ended before $token"
        point $xy && xdotool click 1 key space
        signal_child CONT "$ZEBO_PID"
        ;;
    wheel:-*) xdotool click --repeat "${token#wheel:-}" 5 ;;
    wheel:*) xdotool click --repeat "${token#wheel:}" 4 ;;
    drag:* | erasedrag:*)
        local button=1
        [[ $token == erasedrag:* ]] && button=3
        IFS=';' read -r -a points <<<"${token#*:}"
        point ${points[0]//,/ }
        xdotool mousedown $button
        for point in "${points[@]:1}"; do
            point ${point//,/ }
        done
        xdotool mouseup $button
        ;;
    esac
}

# session ARGS...: every step at one scale, each compared with its snapshot.
session() {
    start_zebo "$@"
    OFFSET_X=0 OFFSET_Y=0
    "$python" "$here/compare_window.py" fb/Xvfb_screen0 start.raw "$X" "$Y" "$SCALE" 30 $TALL ||
        fail "$*: the start screen differs from the play host's"
    local i
    for i in "${!steps[@]}"; do
        local token=${steps[$i]}
        act "$token"
        "$python" "$here/compare_window.py" fb/Xvfb_screen0 "step$i.raw" "$X" "$Y" "$SCALE" 30 \
            $TALL || fail "$*: after ${steps[$i]} the window differs from the play host's"
        # Alt goes up only once its press has been seen with it.
        [[ $token == alt+click:* ]] && xdotool keyup alt
    done
}

last=$((${#steps[@]} - 1))

# --- Scale 1, and the black bars: resized to 700 x 500 the picture is at
# scale 2, 30 pixels from the left and 50 from the top.
SCALE=1 TALL=
session --scale 1
xdotool windowsize --sync "$WINDOW" 700 500
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
[[ $WIDTH == 700 && $HEIGHT == 500 ]] || fail "the window did not take the size 700 x 500"
SCALE=2 OFFSET_X=30 OFFSET_Y=50
"$python" "$here/compare_window.py" fb/Xvfb_screen0 "step$last.raw" $((X + 30)) $((Y + 50)) 2 30 ||
    fail "the resized window does not show the picture at scale 2"
for corner in '5 5' '695 5' '5 495' '695 495' '15 250' '685 250'; do
    xdotool mousemove --window "$WINDOW" --sync $corner click 1 click 3 click 2 click 4
done
# A press in the bars and a drag out of them paint nothing.
xdotool mousemove --window "$WINDOW" --sync 10 100 mousedown 1 mousemove --window "$WINDOW" --sync 200 100 mouseup 1
# The bars did nothing: the next press is the only change.
"$zebo" --play <(echo "$script click:120,40") --snap bars-after.raw
act click:120,40
"$python" "$here/compare_window.py" fb/Xvfb_screen0 bars-after.raw $((X + 30)) $((Y + 50)) 2 30 ||
    fail "the black bars or the press after them did not do as the play host's"
close_zebo

# --- Scale 3, with the help.
SCALE=3 TALL=
session --scale 3
xdotool key F1
"$python" "$here/compare_window.py" help fb/Xvfb_screen0 "$X" "$Y" 3 30 || fail "F1 showed no help"
# A screenshot has the picture, not the help.
xdotool key Print
for ((i = 0; i < 200 * wait_patience; i++)); do
    shot=$(ls shots/zebo-*.png 2>/dev/null | head -n 1)
    [[ -n $shot ]] && break
    sleep 0.05
done
[[ -n $shot ]] || fail "Print Screen saved no screenshot"
wait_for_lines "$work/err" '^zebo: screenshot saved as ' 1 30 || fail "the screenshot was never whole"
"$python" - "$shot" "step$last.raw" <<'PY' || fail "the screenshot is not the picture under the help"
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
at, idat = 8, b''
while at < len(data):
    size, kind = struct.unpack('>I4s', data[at:at + 8])
    body = data[at + 8:at + 8 + size]
    if kind == b'IHDR':
        width, height, depth, colour_type = struct.unpack('>IIBB', body[:10])
        assert (width, height, depth, colour_type) == (320, 200, 8, 3)
    elif kind == b'IDAT':
        idat += body
    at += 12 + size
raw, rows, previous = zlib.decompress(idat), [], bytes(320)
for y in range(200):
    line = raw[y * 321:(y + 1) * 321]
    kind, row = line[0], bytearray(line[1:])
    for x in range(320):
        a = row[x - 1] if x else 0
        b = previous[x]
        c = previous[x - 1] if x else 0
        p = a + b - c
        nearest = min((abs(p - a), 0, a), (abs(p - b), 1, b), (abs(p - c), 2, c))[2]
        row[x] = (row[x] + [0, a, b, (a + b) // 2, nearest][kind]) & 0xFF
    rows.append(bytes(row))
    previous = row
assert b''.join(rows) == open(sys.argv[2], 'rb').read(), 'the screenshot differs from the picture'
PY
xdotool key F1
"$python" "$here/compare_window.py" fb/Xvfb_screen0 "step$last.raw" "$X" "$Y" 3 30 ||
    fail "the second F1 did not give the picture back unchanged"
# While the help shows, a press hides it and paints nothing.
xdotool key F1
"$python" "$here/compare_window.py" help fb/Xvfb_screen0 "$X" "$Y" 3 30 || fail "F1 showed no help again"
OFFSET_X=0 OFFSET_Y=0
act click:200,100
"$python" "$here/compare_window.py" fb/Xvfb_screen0 "step$last.raw" "$X" "$Y" 3 30 ||
    fail "a press on the help did more than hide it"
close_zebo

# --- 4:3 at scale 2.
SCALE=2 TALL=tall
session --scale 2 --aspect 4:3
close_zebo

# --- At the end of a run F1 is a key: it ends the "Hit any key" wait.
start_zebo --scale 1
xdotool key Escape Down space
xdotool type missing.txt
xdotool key Return
wait_for_lines "$work/out" 'File not found' 1 30 || fail "opening a missing file gave no report"
# F1 typed before the wait begins is dropped with every other early key, so
# it is typed until the run ends; were the help to take it, it never would.
ended=
for ((i = 0; i < 30; i++)); do
    xdotool key F1
    if wait_for_exit "$ZEBO_PID" 1; then
        ended=yes
        break
    fi
done
[[ -n $ended ]] || fail "F1 did not end the wait at the end of the run"
ZEBO_PID=
((EXIT_STATUS == 0)) || fail "the run ended with status $EXIT_STATUS"

echo "PASS"
