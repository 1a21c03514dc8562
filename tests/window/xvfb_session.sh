# Sourced by the real-window tests and benchmarks: a private Xvfb on a free
# display number, and small helpers for waiting on a program's output.
# CI has no display, so every script starts its own server and stops it on
# exit, whatever happens.
#
# The helpers wait for an event (a line, a title, an exit); their SECONDS
# only bound a test that would otherwise hang, so they are stretched by
# wait_patience: a loaded machine of two cores, or a sanitizer build, may
# take many times as long as the figure the test was written with.
wait_patience=4

# The rescue places beside the session's own store: see private_home.sh,
# and begin_session for the runtime and temporary folders.
source "$(dirname "${BASH_SOURCE[0]}")/../support/private_home.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/process_start.sh"

# In the sanitizer build, leaks inside the system's libraries are not ours.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan_suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# start_xvfb DIR [Xvfb arguments...]: starts the server, waits until it
# accepts clients, exports DISPLAY and sets XVFB_PID.
start_xvfb() {
    local dir=$1
    shift
    local tool
    for tool in Xvfb xdotool; do
        if ! command -v "$tool" >/dev/null; then
            echo "$tool is missing: the real-window tests need Xvfb and xdotool" >&2
            return 1
        fi
    done
    mkdir -p "$dir"
    : >"$dir/display"
    # -displayfd lets the server pick a free display and say which, once it
    # is ready.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp "$@" 3>"$dir/display" \
        >"$dir/xvfb.log" 2>&1 &
    XVFB_PID=$!
    local i
    for ((i = 0; i < 200 * wait_patience; i++)); do
        if [[ -s $dir/display ]]; then
            DISPLAY=:$(head -n 1 "$dir/display")
            export DISPLAY
            unset WAYLAND_DISPLAY
            export SDL_VIDEODRIVER=x11
            return 0
        fi
        if ! child_running "$XVFB_PID"; then
            break
        fi
        sleep 0.05
    done
    echo "Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    return 1
}

# begin_session [TEMPLATE]: a new scratch directory in $work (made from the
# mktemp TEMPLATE when given), an empty ZEBO_PID, and a trap that on exit
# kills $ZEBO_PID, runs the script's own session_cleanup when it defines
# one, stops the Xvfb and removes $work, whatever happens.
# The session has a home of its own (no settings file, no pictures folder,
# no rescue store of the user's) unless the script sets one up there.
begin_session() {
    work=$(mktemp -d ${1:+"$1"})
    ZEBO_PID=
    OPENBOX_PID=
    trap end_session EXIT
    export HOME=$work/home
    mkdir -p "$HOME"
    unset XDG_CONFIG_HOME XDG_STATE_HOME
    export XDG_RUNTIME_DIR=$work/runtime TMPDIR=$work/tmp
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    mkdir -m 1777 "$TMPDIR"
}

end_session() {
    if [[ -n ${ZEBO_PID:-} ]]; then
        signal_child KILL "$ZEBO_PID"
        wait "$ZEBO_PID" 2>/dev/null
    fi
    if declare -F session_cleanup >/dev/null; then
        session_cleanup
    fi
    stop_openbox
    stop_xvfb
    rm -rf "$work"
    if [[ -n ${PRIVATE_HOME:-} ]]; then
        rm -rf "$PRIVATE_HOME"
    fi
}

# child_running PID: is PID a child of this shell that has not ended? Asked
# of the shell's own jobs, not of the system: once a child has ended, its
# number may soon be another program's (the numbers wrap round quickly on a
# machine running a whole test suite), and kill -0 would answer for that
# one.
child_running() {
    local running
    jobs -pr >"$work/.jobs" 2>/dev/null
    running=$(<"$work/.jobs")
    [[ $'\n'$running$'\n' == *$'\n'"$1"$'\n'* ]]
}

# signal_child SIGNAL PID: sends the signal to a child of this shell that is
# still running, and never to a program that has taken its number since.
# Fails when the child has ended.
signal_child() {
    child_running "$2" && kill -"$1" "$2" 2>/dev/null
}

# start_openbox DIR: Debian's openbox as the window manager of the running
# Xvfb, with its default configuration but for the Print key, which that
# binds to a screenshot program of its own; waits until it manages windows.
start_openbox() {
    local dir=$1
    if ! command -v openbox >/dev/null || ! command -v xprop >/dev/null; then
        echo "openbox or xprop is missing: the desktop tests need openbox and x11-utils" >&2
        return 1
    fi
    mkdir -p "$dir"
    sed '/<keybind key="Print">/,/<\/keybind>/d' /etc/xdg/openbox/rc.xml >"$dir/rc.xml"
    openbox --config-file "$dir/rc.xml" --sm-disable >"$dir/openbox.log" 2>&1 &
    OPENBOX_PID=$!
    local i
    for ((i = 0; i < 200 * wait_patience; i++)); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
            return 0
        fi
        child_running "$OPENBOX_PID" || break
        sleep 0.05
    done
    echo "openbox did not start:" >&2
    cat "$dir/openbox.log" >&2
    return 1
}

stop_openbox() {
    if [[ -n ${OPENBOX_PID:-} ]]; then
        signal_child TERM "$OPENBOX_PID"
        wait "$OPENBOX_PID" 2>/dev/null
        OPENBOX_PID=
    fi
}

# window_title WINDOW: the window's title (UTF-8) as the window manager
# sees it.
window_title() {
    xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}

# wait_for_title WINDOW TITLE SECONDS: until the window has that title.
wait_for_title() {
    local window=$1 title=$2 seconds=$3
    local i
    for ((i = 0; i < seconds * 20 * wait_patience; i++)); do
        [[ $(window_title "$window") == "$title" ]] && return 0
        sleep 0.05
    done
    return 1
}

# watch_titles WINDOW FILE: from now on every title the window is given
# goes to FILE as a line (xprop's form, as window_title reads it), so that
# a title shown for a few seconds only (an event's) is seen however late a
# loaded machine looks. Returns once the watch has the present title. The
# watch ends by itself with the window or the server.
watch_titles() {
    local window=$1 file=$2
    : >"$file"
    xprop -id "$window" -spy _NET_WM_NAME >>"$file" 2>/dev/null &
    wait_for_lines "$file" '^_NET_WM_NAME' 1 10
}

# wait_for_title_seen FILE PATTERN SECONDS: until a title that matches the
# glob PATTERN has gone to FILE (see watch_titles).
wait_for_title_seen() {
    local file=$1 pattern=$2 seconds=$3
    local i line
    for ((i = 0; i < seconds * 20 * wait_patience; i++)); do
        while IFS= read -r line; do
            line=${line#'_NET_WM_NAME(UTF8_STRING) = "'}
            # shellcheck disable=SC2053
            [[ ${line%'"'} == $pattern ]] && return 0
        done <"$file"
        sleep 0.05
    done
    return 1
}

# titles_seen FILE: the titles that went to FILE, for a failure's message.
titles_seen() {
    sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p' "$1" | paste -sd '|'
}

stop_xvfb() {
    if [[ -n ${XVFB_PID:-} ]]; then
        signal_child TERM "$XVFB_PID"
        wait "$XVFB_PID" 2>/dev/null
        XVFB_PID=
    fi
}

# wait_for_lines FILE PATTERN COUNT SECONDS: until FILE holds COUNT lines
# matching the extended regular expression PATTERN.
wait_for_lines() {
    local file=$1 pattern=$2 count=$3 seconds=$4
    local i
    for ((i = 0; i < seconds * 20 * wait_patience; i++)); do
        if (($(grep -cE -- "$pattern" "$file" 2>/dev/null || true) >= count)); then
            return 0
        fi
        sleep 0.05
    done
    return 1
}

# wait_for_exit PID SECONDS: waits for a child to end and sets EXIT_STATUS;
# fails (leaving it running) when it does not end in time.
wait_for_exit() {
    local pid=$1 seconds=$2
    local i
    for ((i = 0; i < seconds * 20 * wait_patience; i++)); do
        if ! child_running "$pid"; then
            wait "$pid"
            EXIT_STATUS=$?
            return 0
        fi
        sleep 0.05
    done
    return 1
}
