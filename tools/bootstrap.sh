#!/usr/bin/env bash
# Installs the Debian packages that ZEBO needs, when they are missing: as
# root, or through sudo. Says what it installs.
#   tools/bootstrap.sh             what building and running need
#   tools/bootstrap.sh --test      also what the tests and benchmarks need
#   tools/bootstrap.sh --web       also what the web page and its tests need
#   tools/bootstrap.sh --package   also what building the Debian package needs
# The options combine.
set -euo pipefail

run=(cmake g++ make pkg-config libsdl2-dev libsdl2-image-dev libx11-dev libpng-dev libgif-dev libacl1-dev)
test=(libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev xvfb xdotool python3 clang libclang-rt-14-dev
      strace acl nasm imagemagick python3-pil netpbm angband-data openbox x11-utils hyperfine
      libglib2.0-bin)
web=(emscripten binaryen nodejs npm chromium python3 googletest ca-certificates)
package=(debhelper dpkg-dev fakeroot lintian appstream desktop-file-utils libglib2.0-bin
         shared-mime-info)

packages=("${run[@]}")
for option in "$@"; do
  case "$option" in
  --test) packages+=("${test[@]}") ;;
  --web) packages+=("${web[@]}") ;;
  --package) packages+=("${package[@]}") ;;
  *)
    echo "bootstrap: unknown option $option (use --test, --web, --package)" >&2
    exit 2
    ;;
  esac
done

# What the installed packages provide besides themselves (a nodejs from
# elsewhere brings its own npm).
provided=$(dpkg-query -W -f='${db:Status-Abbrev}|${Provides}\n' 2>/dev/null |
  awk -F'|' '$1 ~ /^ii/ { print $2 }' | tr ',' '\n' | sed 's/^ *//; s/ .*//')
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" &&
    ! grep -qx "$package" <<<"$provided"; then
    missing+=("$package")
  fi
done
if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi
# Each missing package once, in the order first asked for.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk '!seen[$0]++')

echo "bootstrap: installing ${missing[*]}" >&2
as_root=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "bootstrap: these Debian packages are missing and there is no sudo: ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
