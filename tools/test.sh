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
# is there. (The Release build that tools/run.sh makes is the package's
# build below, with the same warnings as errors.)
build "$top/build-install" \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
rm -rf "$top/build-install/installed"
DESTDIR="$top/build-install/installed" cmake --install "$top/build-install" >/dev/null
for file in bin/zebo share/man/man1/zebo.1 share/applications/org.zebo.zebo.desktop \
  share/metainfo/org.zebo.zebo.metainfo.xml share/icons/hicolor/scalable/apps/org.zebo.zebo.svg \
  share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}/apps/org.zebo.zebo.png \
  share/doc/zebo/README.md share/doc/zebo/LICENSE; do
  test -e "$top/build-install/installed/usr/local/$file" || { echo "install lacks $file" >&2; exit 1; }
done
# The modules that zebo loads for a window and for SDL2_image's formats.
for module in zebo-window.so zebo-images.so; do
  [[ -n $(find "$top/build-install/installed/usr/local" -path "*/zebo/$module") ]] ||
    { echo "install lacks $module" >&2; exit 1; }
done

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
