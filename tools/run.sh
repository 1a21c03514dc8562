#!/usr/bin/env bash
# Builds ZEBO (installing what the build needs) and starts the editor in a
# window. Options after the command go to zebo: tools/run.sh --scale 3
#
# tools/run.sh --web [--port N] builds the web page instead and serves it on
# 127.0.0.1 (port 8320 unless told otherwise; the browser keeps the page's
# files for that address, so the port stays the same from run to run).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

if [[ "${1:-}" == "--web" ]]; then
  port=8320
  if [[ "${2:-}" == "--port" && -n "${3:-}" ]]; then
    port=$3
  elif [[ $# -gt 1 ]]; then
    echo "run.sh: use --web or --web --port N" >&2
    exit 2
  fi
  "$top/tools/bootstrap.sh" --web
  emcmake cmake -S "$top" -B "$top/build-web" -DCMAKE_BUILD_TYPE=Release -DZEBO_TESTS=OFF >/dev/null
  cmake --build "$top/build-web" -j"$(nproc)" --target zebo_web >/dev/null
  echo "ZEBO is at http://127.0.0.1:$port/ (Ctrl+C stops the server)"
  exec python3 -m http.server --bind 127.0.0.1 --directory "$top/build-web/web" "$port"
fi

"$top/tools/bootstrap.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DZEBO_TESTS=OFF -DZEBO_BENCH=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target zebo >/dev/null
exec "$top/build/zebo" "$@"
