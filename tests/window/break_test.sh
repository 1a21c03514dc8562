#!/bin/bash
# Breaks and the session's end in the window. Ctrl+Break and SIGINT end
# the run with "*Break*" and "Hit any key to return to system" and wait for
# a key in the window, whether standard output is a terminal or a file
# (where the same text goes as well); the key ends it with status 0.
# SIGTERM and SIGHUP end the run at once: the unsaved picture is kept in
# the rescue store, nothing is written, nobody is asked for a key. Closing
# the window ends it at once too, keeping the picture. Each time the store
# holds exactly one rescue file, the painted picture byte for byte, and
# `zebo rescued` says how it left; an all-0 picture is kept nowhere. Those
# ends run bare and again under a window manager (openbox, whose Alt+F4
# closes the window). A kill -9 while the window waits leaves the recovery
# copy, which the next start makes a rescue file: `zebo rescued` lists it
# as recovered.
#
# Usage: break_test.sh ZEBO PYTHON
set -u
zebo=$(realpath "$1")
python=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb_session.sh"

begin_session
fail() {
    echo "FAIL: $*"
    cat "$work/err"
    exit 1
}
# The server outlives its clients: a server that resets when the last one
# leaves drops a client that joins meanwhile, as openbox does below.
start_xvfb "$work/x" -noreset || exit 1
hit_any_key=$'\r\nHit any key to return to system'

# start_zebo NAME OUT [blank]: standard output to OUT (/dev/null is a
# character device: nobody counts it as a file or pipe); paints one cell
# (colour 15, the first there is, at row 1, column 1, where the cursor
# starts), so that there is an unsaved picture, and waits for the next key
# wait; with blank, types nothing.
start_zebo() {
    : >"$work/err"
    export XDG_STATE_HOME=$work/state-$1
    ZEBO_TRACE_PRESENT=1 "$zebo" --scale 1 >"$2" 2>"$work/err" &
    ZEBO_PID=$!
    RUN_PID=$ZEBO_PID
    wait_for_lines "$work/err" '^zebo: presented wait ' 1 20 || fail "zebo never waited for a key"
    WINDOW=$(xdotool search --pid "$ZEBO_PID" --name '^ZEBO' | head -n 1)
    [[ -n $WINDOW ]] || fail "no window titled ZEBO"
    # A window manager gives the focus to the window it is asked to
    # activate; without one the focus is set straight.
    if [[ -n $OPENBOX_PID ]]; then
        xdotool windowactivate --sync "$WINDOW"
    else
        xdotool windowfocus --sync "$WINDOW"
    fi
    [[ ${3:-} == blank ]] && return 0
    local waits
    waits=$(grep -c '^zebo: presented wait ' "$work/err")
    xdotool key space
    wait_for_lines "$work/err" '^zebo: presented wait ' $((waits + 1)) 10 || fail "the key did nothing"
}

rescued() {
    local found=("$XDG_STATE_HOME"/zebo/picture-*.txt)
    [[ -f ${found[0]} ]]
}

# picture_file ROW COLUMN VALUE: the picture file of VALUE at ROW, COLUMN
# and 0 in every other cell: 20 lines of 20 values, each value a blank, its
# digits and a blank, the values separated by commas, each line ended by
# carriage return and line feed.
picture_file() {
    local row column value separator
    for ((row = 1; row <= 20; row++)); do
        separator=
        for ((column = 1; column <= 20; column++)); do
            value=0
            ((row == $1 && column == $2)) && value=$3
            printf '%s %s ' "$separator" "$value"
            separator=,
        done
        printf '\r\n'
    done
}
picture_file 1 1 15 >"$work/painted.txt"

# kept_once NAME HOW: the run's store holds exactly one rescue file, named
# with the run's process number and holding the painted picture byte for
# byte; standard error names it, and `zebo rescued` lists that one file
# alone, as HOW.
kept_once() {
    local found=("$XDG_STATE_HOME"/zebo/picture-*.txt)
    [[ -f ${found[0]} ]] || fail "$1 kept no picture"
    ((${#found[@]} == 1)) || fail "$1 kept ${#found[@]} pictures: ${found[*]}"
    local file=${found[0]}
    [[ ${file##*/} == picture-*-"$RUN_PID"-*.txt ]] ||
        fail "$1: the rescue file $file does not carry the process number $RUN_PID"
    cmp -s "$file" "$work/painted.txt" ||
        fail "$1 kept another picture than the one painted: $(od -c "$file" | head -n 8)"
    grep -qxF "zebo: the unsaved picture was kept in $file" "$work/err" ||
        fail "$1: no line on standard error names the rescue $file"
    "$zebo" rescued >"$work/list" 2>"$work/list.err" || fail "zebo rescued failed: $(cat "$work/list.err")"
    local line
    line=$(<"$work/list")
    [[ $line == [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\ [0-9][0-9]:[0-9][0-9]:[0-9][0-9]"  $2  $file" ]] ||
        fail "$1: zebo rescued listed $(cat "$work/list") instead of the rescue as \"$2\""
}

# kept_nothing NAME: an all-0 picture is no loss: no rescue file, no line
# about one, and `zebo rescued` lists nothing.
kept_nothing() {
    rescued && fail "$1 kept an all-0 picture: $(ls "$XDG_STATE_HOME"/zebo/picture-*.txt)"
    grep -q '^zebo: the unsaved picture was kept in ' "$work/err" && fail "$1 said it kept an all-0 picture"
    "$zebo" rescued >"$work/list" 2>"$work/list.err" || fail "zebo rescued failed: $(cat "$work/list.err")"
    [[ -s $work/list ]] && fail "$1: zebo rescued listed $(cat "$work/list")"
    return 0
}

# break_then_key NAME OUT HOW: a break by HOW (ctrl+Pause or SIGINT), drawn
# in the window; the run waits for a key, and a key ends it.
break_then_key() {
    start_zebo "$1" "$2"
    local presents
    presents=$(grep -c '^zebo: presented ' "$work/err")
    case $3 in
    SIGINT) signal_child INT "$ZEBO_PID" || fail "$1: the run ended before SIGINT" ;;
    *) xdotool key "$3" ;;
    esac
    # After a break the window draws only in the end's key wait (its key
    # waits, and the look for a break between them): a frame drawn is the
    # run waiting for a key, not on its way out.
    wait_for_lines "$work/err" '^zebo: presented ' $((presents + 1)) 10 ||
        fail "$1: nothing was drawn after the break"
    child_running "$ZEBO_PID" || fail "$1: the run ended without waiting for a key"
    rescued || fail "$1: the break kept no picture"
    xdotool key space
    wait_for_exit "$ZEBO_PID" 10 || fail "$1: a key did not end the wait"
    ZEBO_PID=
    ((EXIT_STATUS == 0)) || fail "$1: the break ended with status $EXIT_STATUS"
    kept_once "$1" break
}

break_then_key ctrl-break /dev/null ctrl+Pause
break_then_key sigint "$work/sigint.out" SIGINT
# The window showed it and waited; the file has the same text.
[[ $(<"$work/sigint.out") == "*Break*$hit_any_key"$'\r' ]] ||
    fail "standard output in a file got $(od -c "$work/sigint.out")"

# --- SIGTERM, SIGHUP and a closed window: at once, the rescue first, no
# key wait, status 0 (a closed window ends the run as quitting does).
# ends_at_once NAME END [blank]: END is TERM, HUP or close; a window
# manager closes the window with its Alt+F4, and without one the window is
# sent the message its close button would send.
ends_at_once() {
    local name=$1 end=$2 paint=${3:-}
    start_zebo "$name" "$work/$name.out" "$paint"
    local how
    case $end in
    close)
        how="window closed"
        if [[ -n $OPENBOX_PID ]]; then
            xdotool key alt+F4
        else
            "$python" "$here/close_window.py" "$WINDOW" || fail "$name: could not ask the window to close"
        fi
        ;;
    *)
        how=signal
        signal_child "$end" "$ZEBO_PID" || fail "$name: the run ended before SIG$end"
        ;;
    esac
    wait_for_exit "$ZEBO_PID" 5 || fail "$name: $end did not end the run at once"
    ZEBO_PID=
    ((EXIT_STATUS == 0)) || fail "$name: $end ended the run with status $EXIT_STATUS"
    if [[ $end != close && -s $work/$name.out ]]; then
        fail "$name: SIG$end wrote $(od -c "$work/$name.out")"
    fi
    if [[ $paint == blank ]]; then
        kept_nothing "$name"
    else
        kept_once "$name" "$how"
    fi
}

# every_end_at_once PREFIX
every_end_at_once() {
    local end
    for end in TERM HUP close; do
        ends_at_once "$1$end" "$end"
    done
    for end in TERM close; do
        ends_at_once "$1$end-blank" "$end" blank
    done
}
every_end_at_once bare-

# --- kill -9 while the window waits with the picture unsaved.
start_zebo killed /dev/null
for ((i = 0; i < 20 * 20 * wait_patience; i++)); do
    ls "$XDG_STATE_HOME/zebo/"recovery-*.txt >/dev/null 2>&1 && break
    sleep 0.05
done
copy=$(ls "$XDG_STATE_HOME/zebo/"recovery-*.txt 2>/dev/null | head -n 1)
[[ -n $copy ]] || fail "no recovery copy while the window waited"
cp "$copy" "$work/copy.txt"
cmp -s "$work/copy.txt" "$work/painted.txt" || fail "the recovery copy is not the painted picture"
signal_child KILL "$ZEBO_PID" || fail "the run ended before kill -9"
wait "$ZEBO_PID" 2>/dev/null
ZEBO_PID=
"$zebo" rescued >"$work/list" 2>"$work/list.err" || fail "zebo rescued failed: $(cat "$work/list.err")"
line=$(grep '  recovered after a crash  ' "$work/list")
[[ -n $line ]] || fail "zebo rescued did not list the killed run's picture: $(cat "$work/list")"
cmp -s "${line##*  }" "$work/copy.txt" || fail "the recovered picture is not the window's"

# --- The same ends in a window that a window manager manages.
start_openbox "$work/openbox" || exit 1
every_end_at_once wm-

echo "PASS"
