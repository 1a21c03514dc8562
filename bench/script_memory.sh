#!/bin/bash
# The play host's memory with a key script of any size: `zebo --play -`
# reads 100 million keys (50 million lines of "Right Left", 550 MB) from a
# pipe, and then one quoted text of 50 million characters typed at the
# file-name prompt, and the peak resident set of each run (ru_maxrss) is
# compared with that of a script of 1,000 keys. Target: neither is more
# than 2 MB above it, whatever the script's size. A benchmark, not part of
# the test command: the keys take a minute or two.
#
# Usage: bench/script_memory.sh [ZEBO [KEYS]]   (default build/zebo, 100000000)
# The last line of the output reads
#   script_memory_kib=SMALL keys_kib=K text_kib=T keys=N keys_per_second=R
set -u
here=$(cd "$(dirname "$0")" && pwd)
zebo=$(realpath "${1:-$here/../build/zebo}")
keys=${2:-100000000}
python=${PYTHON:-python3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME=$work/state

# peak COMMAND: runs the shell command, prints "KIB SECONDS STATUS" for it:
# the largest resident set of the processes it ran, in kB.
peak() {
    "$python" - "$1" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
status = subprocess.run(['bash', '-c', sys.argv[1]], stdout=subprocess.DEVNULL).returncode
seconds = time.monotonic() - start
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, f'{seconds:.1f}', status)
PY
}

read -r small _ status < <(peak "yes 'Right Left' | head -n 500 | '$zebo' --play -")
((status == 3)) || { echo "the 1,000-key script ended with status $status, not 3" >&2; exit 1; }
echo "1,000 keys: peak resident set $small kB"

read -r many seconds status < <(peak "yes 'Right Left' | head -n $((keys / 2)) | '$zebo' --play -")
((status == 3)) || { echo "the $keys-key script ended with status $status, not 3" >&2; exit 1; }
rate=$(awk -v k="$keys" -v s="$seconds" 'BEGIN { printf "%d", k / s }')
echo "$keys keys from a pipe: peak resident set $many kB, $seconds s ($rate keys a second)"

read -r text _ status < <(peak "{ printf 'Esc Down Space \"'; head -c 50000000 /dev/zero | tr '\\0' a; printf '\"\\n'; } | '$zebo' --play -")
((status == 3)) || { echo "the long text ended with status $status, not 3" >&2; exit 1; }
echo "one quoted text of 50,000,000 characters: peak resident set $text kB"

if ((many <= small + 2048 && text <= small + 2048)); then
    echo "PASS (target: at most 2 MB above the 1,000-key script's peak)"
    result=0
else
    echo "FAIL (target: at most 2 MB above the 1,000-key script's peak)"
    result=1
fi
echo "script_memory_kib=$small keys_kib=$many text_kib=$text keys=$keys keys_per_second=$rate"
exit $result
