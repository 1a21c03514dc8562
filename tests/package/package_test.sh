#!/usr/bin/env bash
# Builds the Debian package from a copy of the source tree, as a packager
# would (dpkg-buildpackage -us -uc -b), checks it with lintian, unpacks it
# into a throwaway root and runs the installed program there: its version,
# a headless session that saves a picture, and a picture tool.
#   tests/package/package_test.sh SOURCE_DIR [WERROR]
# WERROR=ON builds the package with warnings as errors.
set -euo pipefail
top=$(cd "$1" && pwd)
werror=${2:-OFF}

for tool in dpkg-buildpackage lintian dpkg-deb; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing: tools/bootstrap.sh --package installs it" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "package test: $*" >&2
    exit 1
}

# The tracked and new files only: no build directories, no node modules.
mkdir "$work/src"
(cd "$top" && git ls-files -co --exclude-standard -z | tar --null -cf - -T - 2>/dev/null) |
    tar -xf - -C "$work/src"
version=$(sed -n 's/^zebo (\([^)]*\)).*/\1/p;q' "$top/debian/changelog")
echo "package test: building zebo_${version}_amd64.deb"
if ! (cd "$work/src" && ZEBO_WERROR=$werror dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1; then
    tail -40 "$work/build.log" >&2
    fail "dpkg-buildpackage failed"
fi
deb=$work/zebo_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "no $deb"

# Errors and warnings fail; informational and pedantic tags are listed.
lintian --info -I --pedantic "$deb" "$work"/zebo_*.changes >"$work/lintian.log" 2>&1 || true
grep -v '^running with root privileges' "$work/lintian.log" || true
if grep -qE '^[EW]: ' "$work/lintian.log"; then
    fail "lintian reports errors or warnings"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
for file in usr/bin/zebo usr/share/man/man1/zebo.1.gz \
    usr/share/applications/org.zebo.zebo.desktop \
    usr/share/metainfo/org.zebo.zebo.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/org.zebo.zebo.svg \
    usr/share/doc/zebo/copyright usr/share/doc/zebo/README.md.gz; do
    [[ -e $root/$file ]] || fail "the package lacks /$file"
done
if command -v appstreamcli >/dev/null; then
    appstreamcli validate-tree --no-net "$root" || fail "appstreamcli finds fault with the installed tree"
fi
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/org.zebo.zebo.desktop" ||
        fail "desktop-file-validate finds fault with the installed desktop file"
fi

# A file opened from the desktop reaches zebo as its one argument.
grep -qx 'Exec=zebo %f' "$root/usr/share/applications/org.zebo.zebo.desktop" ||
    fail "the desktop entry does not open files with Exec=zebo %f"

zebo=$root/usr/bin/zebo
[[ $("$zebo" --version) == "zebo $version" ]] || fail "--version says $("$zebo" --version)"

# Paint cell (1, 1) in colour 15 and save the picture through the menu.
cd "$work"
status=0
printf '%s\n' 'Space Esc Down Down Space "p.txt" Enter' |
    "$zebo" --play - --snap "$work/end.png" >/dev/null || status=$?
[[ $status -eq 3 ]] || fail "the play run ended with status $status, not 3 (the script ran out)"
[[ $(head -c 8 "$work/p.txt") == " 15 , 0 " ]] || fail "the saved picture does not start with ' 15 , 0 '"
[[ $(stat -c %s "$work/p.txt") -eq 1621 ]] || fail "the saved picture is not 1621 bytes"

"$zebo" convert "$work/p.txt" "$work/p.png" || fail "zebo convert failed"
[[ $(head -c 8 "$work/p.png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
    fail "zebo convert wrote no PNG"

# Every run dependency must be installable from the archive.
if command -v apt-get >/dev/null; then
    apt-get install --simulate -qq "$deb" >"$work/apt.log" 2>&1 ||
        { cat "$work/apt.log" >&2; fail "apt cannot install the package"; }
fi
echo "package test: zebo_${version} builds, is lintian clean and runs installed"
