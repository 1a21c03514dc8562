# Sourced by the real-window tests and benchmarks: a private Xvfb on a free
# display number, and small helpers for waiting on a program's output.
# CI has no display, so every script starts its own server and stops it on
# exit, whatever happens.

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
    for ((i = 0; i < 200; i++)); do
        if [[ -s $dir/display ]]; then
            DISPLAY=:$(head -n 1 "$dir/display")
            export DISPLAY
            unset WAYLAND_DISPLAY
            export SDL_VIDEODRIVER=x11
            return 0
        fi
        if ! kill -0 "$XVFB_PID" 2>/dev/null; then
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
begin_session() {
    work=$(mktemp -d ${1:+"$1"})
    ZEBO_PID=
    trap end_session EXIT
}

end_session() {
    if [[ -n ${ZEBO_PID:-} ]]; then
        kill -KILL "$ZEBO_PID" 2>/dev/null
        wait "$ZEBO_PID" 2>/dev/null
    fi
    if declare -F session_cleanup >/dev/null; then
        session_cleanup
    fi
    stop_xvfb
    rm -rf "$work"
}

stop_xvfb() {
    if [[ -n ${XVFB_PID:-} ]]; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
        XVFB_PID=
    fi
}

# wait_for_lines FILE PATTERN COUNT SECONDS: until FILE holds COUNT lines
# matching the extended regular expression PATTERN.
wait_for_lines() {
    local file=$1 pattern=$2 count=$3 seconds=$4
    local i
    for ((i = 0; i < seconds * 20; i++)); do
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
    for ((i = 0; i < seconds * 20; i++)); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            EXIT_STATUS=$?
            return 0
        fi
        sleep 0.05
    done
    return 1
}
