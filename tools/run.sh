#!/usr/bin/env bash
# Builds ZEBO (installing what the build needs) and starts the editor in a
# window. Options after the command go to zebo: tools/run.sh --scale 3
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/bootstrap.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DZEBO_TESTS=OFF -DZEBO_BENCH=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target zebo >/dev/null
exec "$top/build/zebo" "$@"
