#!/usr/bin/env bash
# Builds the Debian package from a copy of the source tree, as a packager
# would (dpkg-buildpackage -us -uc -b), checks it with lintian, unpacks it
# into a throwaway root and runs the installed program there: its version,
# a headless session that saves a picture, a picture tool, and the
# modules that the program loads for BMP images and for a window. The
# installed desktop entry is read as a desktop reads it (through GIO, the
# library of GNOME's file manager): it is offered for the image types it
# declares, it hands a file opened with it, whatever its name, to zebo, and
# its action opens the newest rescued picture.
#   tests/package/package_test.sh SOURCE_DIR [WERROR]
# WERROR=ON builds the package with warnings as errors.
set -euo pipefail
top=$(cd "$1" && pwd)
werror=${2:-OFF}

for tool in dpkg-buildpackage lintian dpkg-deb gio update-desktop-database; do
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
for size in 16 22 24 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x$size/apps/org.zebo.zebo.png
    [[ -e $icon ]] || fail "the package lacks the ${size}x$size icon"
    # The PNG signature, then the IHDR chunk's width and height.
    [[ $(head -c 24 "$icon" | od -An -tx1 | tr -d ' \n') == \
        89504e470d0a1a0a0000000d49484452$(printf '%08x%08x' "$size" "$size") ]] ||
        fail "the ${size}x$size icon is not a $size x $size PNG"
done
if command -v appstreamcli >/dev/null; then
    appstreamcli validate-tree --no-net "$root" || fail "appstreamcli finds fault with the installed tree"
fi
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/org.zebo.zebo.desktop" ||
        fail "desktop-file-validate finds fault with the installed desktop file"
fi

# A file opened from the desktop reaches zebo as its one argument; the
# entry is offered for images and has the action that recovers.
entry=$root/usr/share/applications/org.zebo.zebo.desktop
# entry_value GROUP KEY: the key's value in that group of the entry.
entry_value() {
    sed -n "/^\[$1\]\$/,/^\[/{s/^$2=//p}" "$entry"
}
[[ $(entry_value 'Desktop Entry' Exec) == 'zebo %f' ]] ||
    fail "the desktop entry does not open files with Exec=zebo %f"
[[ $(entry_value 'Desktop Entry' MimeType) == 'image/png;image/gif;image/bmp;image/x-pcx;' ]] ||
    fail "the desktop entry declares MimeType=$(entry_value 'Desktop Entry' MimeType)"
[[ $(entry_value 'Desktop Entry' Actions) == 'recover;' ]] ||
    fail "the desktop entry's actions are $(entry_value 'Desktop Entry' Actions)"
[[ $(entry_value 'Desktop Action recover' Name) == 'Open the Newest Rescued Picture' ]] ||
    fail "the recover action is named $(entry_value 'Desktop Action recover' Name)"
[[ $(entry_value 'Desktop Action recover' Exec) == 'zebo --recover' ]] ||
    fail "the recover action runs $(entry_value 'Desktop Action recover' Exec)"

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

# The modules, found from where the program stands: SDL2_image's decoders
# read a BMP back (the BMP writer is the tools' own), and the window's run
# starts and, with no display, says why it cannot show the screen.
modules=$(find "$root/usr/lib" -path '*/zebo/zebo-*.so' -printf '%f\n' | sort | tr '\n' ' ')
[[ $modules == 'zebo-images.so zebo-window.so ' ]] || fail "the package's modules are: $modules"
"$zebo" convert "$work/p.txt" "$work/p.bmp" || fail "zebo convert wrote no BMP"
"$zebo" convert "$work/p.bmp" "$work/back.txt" 2>"$work/bmp.err" ||
    fail "the installed zebo cannot read a BMP: $(<"$work/bmp.err")"
cmp -s "$work/p.txt" "$work/back.txt" || fail "the BMP does not read back as the picture it was made of"
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_STATE_HOME="$work/state" \
    timeout 30 "$zebo" </dev/null >/dev/null 2>"$work/window.err"
grep -q '^zebo: cannot open the window: ' "$work/window.err" ||
    fail "the installed zebo's window run did not start: $(<"$work/window.err")"

# --- The desktop entry at work, in a desktop of the test's own: its data
# folder holds the installed entry, the MIME cache that installing it makes,
# and the system's MIME database (which tells a file's type); "zebo" on the
# launcher's PATH is a stand-in that notes the words it was given, runs the
# installed zebo with the play host on them and says when it is done.
desk=$work/desktop
mkdir -p "$desk/share/applications" "$desk/bin" "$desk/home" "$desk/runs" "$desk/files"
cp "$entry" "$desk/share/applications/"
update-desktop-database "$desk/share/applications"
ln -s /usr/share/mime "$desk/share/mime"
: >"$desk/empty.keys"
cat >"$desk/bin/zebo" <<WRAPPER
#!/bin/bash
run=$desk/runs/\$(ls "$desk/runs" | wc -l)
mkdir "\$run"
printf '%s\n' "\$@" >"\$run/words"
"$zebo" --play "$desk/empty.keys" --snap "\$run/snap.raw" "\$@" >"\$run/out" 2>"\$run/err"
echo \$? >"\$run/status"
WRAPPER
chmod +x "$desk/bin/zebo"
# as_desktop COMMAND...: runs COMMAND in that desktop, and nowhere else.
as_desktop() {
    env -i HOME="$desk/home" LANG=C.UTF-8 PATH="$desk/bin:/usr/bin:/bin" \
        XDG_DATA_DIRS="$desk/share" XDG_DATA_HOME="$desk/home/data" \
        XDG_CONFIG_DIRS="$desk/home/xdg" XDG_CONFIG_HOME="$desk/home/config" \
        XDG_STATE_HOME="$desk/state" "$@"
}
# launched RUN WORDS...: the stand-in's run number RUN ends, and was given
# exactly WORDS. A launcher starts it and returns: the test waits for the
# status it writes last.
launched() {
    local run=$desk/runs/$1 i
    shift
    for ((i = 0; i < 600; i++)); do
        [[ -s $run/status ]] && break
        sleep 0.1
    done
    [[ -s $run/status ]] || fail "the launcher started no zebo for run $(basename "$run")"
    [[ $(<"$run/words") == "$(printf '%s\n' "$@")" ]] ||
        fail "the launcher gave zebo '$(<"$run/words")', not '$*'"
}
for type in image/png image/gif image/bmp image/x-pcx; do
    as_desktop gio mime "$type" | grep -qx $'\torg.zebo.zebo.desktop' ||
        fail "the desktop does not offer ZEBO for $type"
done

# A picture file with a comma and a blank in its name, opened with ZEBO:
# the screen is the one that ABRIR of the same picture gives.
printf ' 9 ,%.0s' {1..19} >"$desk/row"
printf ' 9 \r\n' >>"$desk/row"
for _ in {1..20}; do cat "$desk/row"; done >"$desk/files/my sprite, v2.txt"
cp "$desk/files/my sprite, v2.txt" "$desk/files/p.txt"
status=0
(cd "$desk/files" && printf '%s\n' 'Esc Down Space "p.txt" Enter' |
    XDG_STATE_HOME="$desk/state" "$zebo" --play - --snap "$desk/menu.raw" >/dev/null) ||
    status=$?
[[ $status -eq 3 ]] || fail "ABRIR of p.txt ended with status $status"
as_desktop gio launch "$desk/share/applications/org.zebo.zebo.desktop" \
    "$desk/files/my sprite, v2.txt"
launched 0 "$desk/files/my sprite, v2.txt"
[[ $(<"$desk/runs/0/status") == 3 ]] ||
    fail "zebo ended 'my sprite, v2.txt' with status $(<"$desk/runs/0/status"): $(<"$desk/runs/0/out")"
cmp -s "$desk/runs/0/snap.raw" "$desk/menu.raw" ||
    fail "'my sprite, v2.txt' opened from the desktop does not show what ABRIR shows"

# Images opened as a file manager opens a file: by the default application
# of its type, ZEBO here. Each run ends as zebo FILE ends for the file.
cp "$root/usr/share/icons/hicolor/16x16/apps/org.zebo.zebo.png" "$desk/files/sprite, 1.png"
printf 'GIF89a\024\000\024\000' >"$desk/files/hero+1.gif"
run=1
for name in "sprite, 1.png" "hero+1.gif"; do
    as_desktop gio open "$desk/files/$name"
    launched "$run" "$desk/files/$name"
    status=0
    XDG_STATE_HOME="$desk/state" "$zebo" --play "$desk/empty.keys" --snap "$desk/direct.raw" \
        "$desk/files/$name" >"$desk/direct.out" 2>/dev/null || status=$?
    [[ $(<"$desk/runs/$run/status") == "$status" ]] &&
        cmp -s "$desk/runs/$run/out" "$desk/direct.out" &&
        cmp -s "$desk/runs/$run/snap.raw" "$desk/direct.raw" ||
        fail "'$name' opened from the desktop does not end as zebo FILE ends"
    run=$((run + 1))
done

# The action, its Exec line split as a launcher splits one without field
# codes, opens the newest rescued picture: here one with cell (1, 2) in
# colour 15, whose preview pixel is (4, 24).
printf '%s\n' 'Right Space Ctrl+Break' |
    XDG_STATE_HOME="$desk/state" "$zebo" --play - >/dev/null 2>&1 || true
read -ra words <<<"$(entry_value 'Desktop Action recover' Exec)"
as_desktop "${words[@]}"
launched "$run" --recover
[[ $(<"$desk/runs/$run/status") == 3 ]] ||
    fail "the recover action ended with status $(<"$desk/runs/$run/status"): $(<"$desk/runs/$run/err")"
[[ $(od -An -tu1 -j $((24 * 320 + 4)) -N1 "$desk/runs/$run/snap.raw" | tr -d ' ') == 15 ]] ||
    fail "the recover action did not open the rescued picture"

# Every run dependency must be installable from the archive.
if command -v apt-get >/dev/null; then
    apt-get install --simulate -qq "$deb" >"$work/apt.log" 2>&1 ||
        { cat "$work/apt.log" >&2; fail "apt cannot install the package"; }
fi
echo "package test: zebo_${version} builds, is lintian clean and runs installed"
