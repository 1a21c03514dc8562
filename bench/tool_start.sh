#!/bin/bash
# How long one picture per process takes (a Makefile rule per sprite):
# `zebo check FILE`, `zebo convert a.txt a.png`, `zebo --play` of an empty
# script and `zebo --version`, each against `/bin/true` started the same
# way, by hyperfine without a shell, in the same run. Target: each at most
# 2.5 times /bin/true. A benchmark, not part of the test command.
#
# Usage: bench/tool_start.sh [ZEBO [RUNS]]   (default build/zebo, 300 runs)
# One line a command reads
#   tool_start name=NAME ms=M true_ms=T ratio=R
set -u
here=$(cd "$(dirname "$0")" && pwd)
zebo=$(realpath "${1:-$here/../build/zebo}")
runs=${2:-300}
command -v hyperfine >/dev/null || { echo "no hyperfine (Debian's hyperfine)" >&2; exit 2; }
[[ -x $zebo ]] || { echo "no zebo at $zebo" >&2; exit 2; }
work=$(mktemp -d /tmp/zebo-start.XXXXXX)
trap 'rm -rf "$work"' EXIT
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%s\r\n' "$(printf ' 7 ,%.0s' {1..19}) 7 " >"$work/row"
for _ in {1..20}; do cat "$work/row"; done >"$work/a.txt"
: >"$work/empty.keys"
cd "$work"
export XDG_STATE_HOME=$work/state

names=(true check convert play version)
commands=(/bin/true "$zebo check a.txt" "$zebo convert a.txt a.png" "$zebo --play empty.keys"
    "$zebo --version")
# --play of an empty script ends with status 3 (the script ran out). The
# PNG is made anew each time, as a rule of a Makefile makes it.
prepares=(true true "rm -f a.png" true true)
arguments=()
for prepare in "${prepares[@]}"; do
    arguments+=(--prepare "$prepare")
done
hyperfine -N -i --warmup 20 --runs "$runs" --export-json "$work/times.json" "${arguments[@]}" \
    "${commands[@]}" >"$work/hyperfine.txt" 2>&1 || { cat "$work/hyperfine.txt" >&2; exit 1; }
python3 - "$work/times.json" "${names[@]}" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
names = sys.argv[2:]
base = results[0]["median"]
for name, result in zip(names, results):
    ms = result["median"] * 1e3
    print("%-8s median %.2f ms, %.2f times /bin/true" % (name, ms, result["median"] / base))
for name, result in zip(names[1:], results[1:]):
    print("tool_start name=%s ms=%.2f true_ms=%.2f ratio=%.2f"
          % (name, result["median"] * 1e3, base * 1e3, result["median"] / base))
PY
