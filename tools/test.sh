#!/usr/bin/env bash
# Builds ZEBO and runs every test (installing what they need). In CI
# (CI=true) the build treats warnings as errors, the tests run a second time
# under AddressSanitizer and UndefinedBehaviorSanitizer, and every fuzz
# target runs for a short while.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/bootstrap.sh" --test --package --web
jobs=$(nproc)
werror=OFF
if [[ "${CI:-}" == "true" ]]; then werror=ON; fi

build() {  # build DIR [cmake options...]
  local dir=$1
  shift
  cmake -S "$top" -B "$dir" -DZEBO_WERROR=$werror "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

build "$top/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEBO_TESTS=ON -DZEBO_BENCH=ON
ctest --test-dir "$top/build-test" -j"$jobs" --output-on-failure

# The README's install line where neither GoogleTest nor Google Benchmark
# is there, as the Release build that tools/run.sh makes.
build "$top/build-release" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
rm -rf "$top/build-release/installed"
DESTDIR="$top/build-release/installed" cmake --install "$top/build-release" >/dev/null
test -x "$top/build-release/installed/usr/local/bin/zebo"

# The Debian package, built, checked and run from a throwaway root.
bash "$top/tests/package/package_test.sh" "$top" "$werror"

# The web page: the tests in WebAssembly under node, and the page in
# Chromium against the play host just built.
emcmake cmake -S "$top" -B "$top/build-test-web" -DZEBO_WERROR=$werror -DCMAKE_BUILD_TYPE=Release \
  -DZEBO_PLAY_HOST="$top/build-test/zebo" >/dev/null
cmake --build "$top/build-test-web" -j"$jobs"
ctest --test-dir "$top/build-test-web" -j"$jobs" --output-on-failure

if [[ "${CI:-}" == "true" ]]; then
  build "$top/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DZEBO_SANITIZE=ON -DZEBO_BENCH=OFF
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$top/build-sanitize" -j"$jobs" --output-on-failure

  if [[ -f "$top/fuzz/CMakeLists.txt" ]]; then
    build "$top/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DZEBO_FUZZ=ON -DZEBO_TESTS=OFF -DZEBO_BENCH=OFF
    for target in "$top"/build-fuzz/fuzz/fuzz_*; do
      [[ -x "$target" ]] || continue
      echo "fuzzing $(basename "$target") for 30 seconds"
      "$target" -max_total_time=30 -rss_limit_mb=1024 -print_final_stats=0 >/dev/null 2>"$top/build-fuzz/$(basename "$target").log" \
        || { tail -40 "$top/build-fuzz/$(basename "$target").log"; exit 1; }
    done
  fi
fi
