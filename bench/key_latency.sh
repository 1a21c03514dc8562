#!/bin/bash
# How long the window takes from a key event to the frame that shows it:
# `zebo` runs under its own Xvfb with ZEBO_TRACE_PRESENT=1, which makes the
# window host note the wall-clock time when it takes a key-down event from
# SDL and when it has presented a frame. xdotool types edit-mode keys that
# all change the screen (Right, =, Left, -, over and over), far enough
# apart that each is shown before the next arrives; each key's time is from
# its key-down line to the end of the next present. Target: under 1 ms at
# the 99th percentile (the median is shown as well). A benchmark, not part
# of the test command.
#
# The window has the size that `zebo` picks with no options (the largest
# whole scale that fits the screen, 4 on Xvfb's 1280 x 1024), unless
# options are given after the number of keys.
#
# Usage: bench/key_latency.sh [ZEBO [KEYS [ZEBO_OPTIONS...]]]
#        (default build/zebo, 400 keys)
# The last line of the output reads
#   key_latency_us median=M p99=P max=X keys=N scale=S
set -u
here=$(cd "$(dirname "$0")" && pwd)
# First, with the arguments as given: the session may start the script
# again in a mount namespace of its own (see private_home.sh).
source "$here/../tests/window/xvfb_session.sh"
zebo=$(realpath "${1:-$here/../build/zebo}")
keys=${2:-400}
shift $(($# >= 2 ? 2 : $#))
target_us=1000
# Far more than a key's work, so that no key arrives while the one before
# is still being shown.
gap_ms=20

begin_session
start_xvfb "$work/x" || exit 1

ZEBO_TRACE_PRESENT=1 XDG_STATE_HOME=$work/state "$zebo" "$@" >"$work/out" 2>"$work/err" &
ZEBO_PID=$!
wait_for_lines "$work/err" '^zebo: presented wait ' 1 20 || {
    echo "zebo never showed its first screen" >&2
    cat "$work/err" >&2
    exit 1
}
window=$(xdotool search --pid "$ZEBO_PID" --name '^ZEBO$' | head -n 1)
[[ -n $window ]] || { echo "no window titled ZEBO" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
scale=$((WIDTH / 320))
timeout 10 xdotool windowfocus --sync "$window" || { echo "cannot focus the window" >&2; exit 1; }

pattern=(Right equal Left minus)
names=()
for ((i = 0; i < keys; i++)); do
    names+=("${pattern[i % 4]}")
done
xdotool key --delay "$gap_ms" "${names[@]}"
# Every key shown: a key-down line for each, and a present after the last.
last_key_shown() {
    awk '/^zebo: key down / { shown = 0 } /^zebo: presented / { shown = 1 } END { exit !shown }' \
        "$work/err"
}
shown=
if wait_for_lines "$work/err" '^zebo: key down ' "$keys" 60; then
    for ((i = 0; i < 200; i++)); do
        last_key_shown && { shown=1; break; }
        sleep 0.05
    done
fi
if [[ -z $shown ]]; then
    echo "the window did not show all $keys keys: $(grep -c '^zebo: key down ' "$work/err") came" >&2
    exit 1
fi
signal_child TERM "$ZEBO_PID" || { echo "zebo ended before SIGTERM" >&2; exit 1; }
wait_for_exit "$ZEBO_PID" 10 && ZEBO_PID=

# A key is shown by the last present before the next key: during the
# work a frame may go out half drawn ("presented work"), and the one at the
# next key wait shows the key's whole effect. A key with no present before
# the next key came while the one before was still being shown, and is
# counted apart.
awk -v target="$target_us" -v scale="$scale" -v width="$WIDTH" -v height="$HEIGHT" '
    function close_key() {
        if (!have_key) return
        if (have_present) {
            # Apart as seconds and nanoseconds: one number would lose digits.
            split(key, k, "."); split(present, p, ".")
            latency[++count] = ((p[1] - k[1]) * 1000000000 + (p[2] - k[2])) / 1000
        } else {
            overlapped++
        }
    }
    /^zebo: key down / {
        close_key()
        key = $NF
        have_key = 1
        have_present = 0
        next
    }
    /^zebo: presented / && have_key {
        present = $NF
        have_present = 1
        if ($3 == "work") work_presents++
    }
    END {
        close_key()
        if (count == 0) { print "no key was shown"; exit 1 }
        # Sort (insertion sort: a few hundred values).
        for (i = 2; i <= count; i++) {
            v = latency[i]
            for (j = i - 1; j >= 1 && latency[j] > v; j--) latency[j + 1] = latency[j]
            latency[j + 1] = v
        }
        median = latency[int((count + 1) / 2)]
        p99 = latency[int(count * 0.99 + 0.999999)]
        printf "keys shown: %d in a %dx%d window (scale %d); keys that came before the last was shown: %d; presents during the work: %d\n",
            count, width, height, scale, overlapped + 0, work_presents + 0
        printf "key event to presented frame: median %.0f us, 99th percentile %.0f us, max %.0f us\n",
            median, p99, latency[count]
        if (p99 < target) print "PASS (target: under " target / 1000 " ms)"
        else print "FAIL (target: under " target / 1000 " ms)"
        printf "key_latency_us median=%.0f p99=%.0f max=%.0f keys=%d scale=%d\n",
            median, p99, latency[count], count, scale
        exit (p99 < target) ? 0 : 1
    }' "$work/err"
