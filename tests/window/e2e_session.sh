# Sourced by the long-session window test and the memory benchmark: one
# session written once, as key-script tokens, and played twice: by the
# play host (which writes a snapshot at every snap: token) and into the
# window with xdotool (where every snap: token is a point at which the
# window must show that snapshot before any later key is typed).
#
# Needs xvfb_session.sh sourced first and, for e2e_drive_window, these set:
#   E2E_PYTHON  the Python 3 interpreter
#   E2E_HERE    this directory (for compare_window.py)
#   E2E_SCREEN  Xvfb's -fbdir screen file (Xvfb_screen0)
#   E2E_X E2E_Y E2E_SCALE  where the window's picture is, and its scale
#   E2E_TIMEOUT_S  how long one screen may take to appear (default 20)

# e2e_long_session DIR: sets E2E_SESSION to the long session's tokens. The
# picture files live in DIR (an absolute path without blanks or quotes);
# the session saves DIR/pic.txt, opens it again, and ends by opening
# DIR/missing.txt, which must not exist: "File not found".
e2e_long_session() {
    local dir=$1
    local climb=() i
    # From colour 18 up to 102, through the first three-digit colours.
    for ((i = 0; i < 84; i++)); do
        climb+=(+)
    done
    E2E_SESSION=(
        snap:start
        # Paint in 15, 18 and 13.
        Right Right Down Space
        + + + Down Space
        Right Right Space
        - - - - - Down Space Left Space
        snap:painted
        # Take 18 from the cell at row 3, column 5, and paint with it.
        Up Right Enter Down Down Space
        snap:picked
        # Into the top and left edges (the last two of each fall back), a
        # three-digit colour, back down past 100, paint; Enter on a black
        # cell keeps the colour.
        Up Up Up Up Up Up Left Left Left Left Left Left
        "${climb[@]}" = - - - - Space Right Enter
        snap:edges
        m
        snap:inverted
        Down Space
        # The menu: down past the last entry, up to ABRIR, back to editing.
        Esc
        snap:menu
        Down Down Down Down Down Up Up
        snap:menu_moved
        Esc
        snap:back
        # Save, with a slip mended by Backspace.
        Esc Down Space "\"$dir/picx\"" Backspace "\".txt\""
        snap:prompt
        Enter
        snap:saved
        # A new picture, then the saved one opened again.
        Esc Up Up Space
        snap:cleared
        Esc Down Space "\"$dir/pic.txt\"" Enter
        snap:opened
        Left Space
        snap:changed
        Esc Space "\"$dir/missing.txt\"" Enter
    )
}

# e2e_write_script FILE SNAP_DIR TOKENS...: the tokens as a key script for
# the play host, each snap:NAME writing SNAP_DIR/NAME.raw.
e2e_write_script() {
    local file=$1 snaps=$2
    shift 2
    local token
    : >"$file"
    for token in "$@"; do
        case $token in
        snap:*) echo "snap:$snaps/${token#snap:}.raw" >>"$file" ;;
        *) echo "$token" >>"$file" ;;
        esac
    done
}

# e2e_snap_names TOKENS...: the names of the snap: tokens, in order.
e2e_snap_names() {
    local token
    for token in "$@"; do
        [[ $token == snap:* ]] && echo "${token#snap:}"
    done
}

# e2e_key_name TOKEN: the xdotool key name of a key-script key token.
e2e_key_name() {
    case $1 in
    Space) echo space ;;
    Enter) echo Return ;;
    Esc) echo Escape ;;
    Backspace) echo BackSpace ;;
    Up | Down | Left | Right) echo "$1" ;;
    +) echo plus ;;
    -) echo minus ;;
    =) echo equal ;;
    [a-zA-Z0-9]) echo "$1" ;;
    *)
        echo "e2e_key_name: no xdotool name for the token $1" >&2
        return 1
        ;;
    esac
}

# e2e_drive_window SNAP_DIR TOKENS...: types the tokens into the focused
# window. At each snap:NAME it waits until the window shows SNAP_DIR/NAME.raw
# before it types on; Ctrl+Break must come right after a snap: token.
# Returns 1, with a line on standard output, at the first screen that does
# not come.
e2e_drive_window() {
    local snaps=$1
    shift
    local pending=() token name previous=
    for token in "$@"; do
        case $token in
        snap:*)
            e2e_type_pending || return 1
            if ! "$E2E_PYTHON" "$E2E_HERE/compare_window.py" "$E2E_SCREEN" \
                "$snaps/${token#snap:}.raw" "$E2E_X" "$E2E_Y" "$E2E_SCALE" \
                "${E2E_TIMEOUT_S:-20}" >"$snaps/${token#snap:}.compare" 2>&1; then
                echo "the window never showed the screen ${token#snap:}:"
                cat "$snaps/${token#snap:}.compare"
                return 1
            fi
            ;;
        \"*\")
            e2e_type_pending || return 1
            name=${token#\"}
            xdotool type --delay 12 -- "${name%\"}" || return 1
            ;;
        Ctrl+Break)
            # The window takes the break the moment the key arrives, not in
            # turn with the keys still queued, so those must be done.
            if [[ $previous != snap:* ]]; then
                echo "e2e_drive_window: Ctrl+Break must follow a snap: token"
                return 1
            fi
            xdotool key ctrl+Pause || return 1
            ;;
        *)
            name=$(e2e_key_name "$token") || return 1
            pending+=("$name")
            ;;
        esac
        previous=$token
    done
    e2e_type_pending
}

# The keys e2e_drive_window has collected, in one xdotool call.
e2e_type_pending() {
    if ((${#pending[@]} > 0)); then
        xdotool key --delay 12 "${pending[@]}" || return 1
        pending=()
    fi
}
