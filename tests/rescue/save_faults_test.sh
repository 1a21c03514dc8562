#!/bin/bash
# A save cut off at every point: the program is killed (SIGKILL, and
# SIGTERM) on entry to each system call it makes from the moment it looks
# at the target's folder, by strace's fault injection. After each, the
# target holds the old picture or the new one byte for byte, no temporary
# file is left, and the target's owner, group, permission bits and ACL are
# what they were. Tried in a plain folder, in a folder where nothing new may
# be made (as user nobody), on another user's file in a sticky folder (as
# nobody), over a file with a second name, on a file with an ACL, through a
# symbolic link that points nowhere yet, over an image file (a save to an
# image's name), and over a file mounted in place
# where the machine lets the test mount one. A sync interrupted by a signal
# is asked again, not a failed save; one interrupted every time is given up
# (a failed save, the picture rescued), and a SIGTERM or SIGHUP that came
# meanwhile ends the run.
#
# Usage: save_faults_test.sh ZEBO
set -u
zebo=$(realpath "$1")

for tool in strace setfacl getfacl; do
    command -v "$tool" >/dev/null || {
        echo "FAIL: $tool is missing (tools/bootstrap.sh --test installs it)"
        exit 1
    }
done
strace -f -o /dev/null true 2>/dev/null || {
    echo "FAIL: strace cannot trace programs on this machine"
    exit 1
}

# LeakSanitizer cannot run under a tracer; the sanitizer build's other
# checks still do.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

work=$(mktemp -d /tmp/zebo-save-faults.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
# A copy that user nobody may run, wherever the build is (a checkout in a
# private folder cannot be entered by nobody).
cp "$zebo" "$work/zebo"
chmod 755 "$work/zebo"
zebo=$work/zebo
mkdir "$work/state"
chown nobody "$work/state"
export XDG_STATE_HOME=$work/state
# The store is made by the first run, root's or nobody's, and the other
# user's rescues go to the next place, the temporary folder: the test's own.
mkdir -m 1777 "$work/tmp"
export TMPDIR=$work/tmp
unset XDG_RUNTIME_DIR

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# picture FIRST REST: a picture file as a save writes it, cell (1, 1) FIRST
# and every other cell REST: each value a blank, its digits and a blank;
# "," after the first 19 of a row, CR LF after the 20th.
picture() {
    awk -v first="$1" -v rest="$2" 'BEGIN {
        for (r = 1; r <= 20; r++) {
            line = ""
            for (c = 1; c <= 20; c++) {
                v = (r == 1 && c == 1) ? first : rest
                line = line " " v " " (c < 20 ? "," : "\r\n")
            }
            printf "%s", line
        }
    }'
}
picture 247 247 >"$work/old.txt"  # 2420 bytes: longer than the new one
picture 15 0 >"$work/new.txt"     # Space at (1, 1) in colour 15: 1621 bytes
[[ $(stat -c %s "$work/old.txt") == 2420 && $(stat -c %s "$work/new.txt") == 1621 ]] ||
    { echo "FAIL: the expected pictures are not the sizes the format gives"; exit 1; }

# The image case: an old 40 x 40 grey PNG (made by PIL, not by ZEBO), which
# a save to its name replaces with the picture as an indexed PNG enlarged
# two times, as the old one was. The new image is what a whole save writes,
# checked by PIL to hold that picture: cell (1, 1) colour 15, the rest 0.
/usr/bin/python3 -c 'import sys; from PIL import Image; Image.new("L", (40, 40), 128).save(sys.argv[1])' \
    "$work/old.png" || { echo "FAIL: PIL cannot make the old image"; exit 1; }
mkdir "$work/first"
cp "$work/old.png" "$work/first/p.png"
printf '%s\n' "Space Esc Down Down Space \"$work/first/p.png\" Enter Esc Down Space" >"$work/first.keys"
"$zebo" --play "$work/first.keys" >/dev/null 2>&1
cp "$work/first/p.png" "$work/new.png" 2>/dev/null
/usr/bin/python3 - "$work/new.png" <<'CHECK' || { echo "FAIL: a save to a .png name does not write the picture"; exit 1; }
import sys
from PIL import Image
im = Image.open(sys.argv[1])
cells = [15 if x < 2 and y < 2 else 0 for y in range(40) for x in range(40)]
assert im.format == "PNG" and im.mode == "P" and im.size == (40, 40), (im.format, im.mode, im.size)
assert list(im.getdata()) == cells
assert im.getpalette()[15 * 3:15 * 3 + 3] == [255, 255, 255]
CHECK

# What a file was: owner, group, permission bits, ACL.
attributes() {
    stat -c '%u %g %a' "$1"
    getfacl -cp "$1" 2>/dev/null
}

# The case's folder, the name the keys type, the file that is checked, the
# user who saves (empty: root) and a second name of the file (hard link).
setup() {  # setup KIND
    kind=$1
    folder=$work/$kind
    rm -rf "$folder" "$work/elsewhere"
    mkdir "$folder"
    typed=$folder/p.txt
    file=$folder/p.txt
    user=
    second=
    old=$work/old.txt
    new=$work/new.txt
    cp "$old" "$file"
    case $kind in
    plain) ;;
    image)
        rm "$file"
        typed=$folder/p.png
        file=$typed
        old=$work/old.png
        new=$work/new.png
        cp "$old" "$file"
        ;;
    unwritable)
        chown nobody "$folder" "$file"
        chmod 555 "$folder"
        user=nobody
        ;;
    sticky)
        chmod 1777 "$folder"
        chmod 666 "$file"
        user=nobody
        ;;
    hardlink)
        second=$folder/q.txt
        ln "$file" "$second"
        ;;
    acl)
        chown :nogroup "$file"
        chmod 640 "$file"
        setfacl -m u:nobody:rw,g::r,m::rw "$file"
        ;;
    danglinglink)
        mkdir "$work/elsewhere"
        rm "$file"
        file=$work/elsewhere/p.txt
        ln -s "$file" "$typed"
        ;;
    mounted)
        # The file mounted over itself in a private mount namespace: the
        # rename is refused with EBUSY.
        mount --bind "$file" "$file" || return 1
        ;;
    esac
    keys="Space Esc Down Down Space \"$typed\" Enter Esc Down Space"
    printf '%s\n' "$keys" >"$work/save.keys"
    before=$(attributes "$file" 2>/dev/null)
    entries=$(ls -A "$folder")
    return 0
}

reset_target() {
    if [[ $kind == danglinglink ]]; then
        rm -f "$file"
    else
        # In place, so the owner, the links and the mount stay.
        cat "$old" >"$file"
    fi
}

run_zebo() {  # run_zebo STRACE-OPTIONS...
    strace -f -o /dev/null ${user:+-u $user} "$@" "$zebo" --play "$work/save.keys" \
        >"$work/out" 2>"$work/err"
}

# The points: every system call from the first that names the folder (by
# its path, or the test's own folder as one part of a path walked part by
# part) to the end, as (name, how many of that name up to it), from a trace
# of a whole save.
points() {
    reset_target
    strace -f -o "$work/trace" ${user:+-u $user} "$zebo" --play "$work/save.keys" \
        >/dev/null 2>&1
    awk -v folder="$folder" -v part="$(basename "$work")" '
        /^[0-9]+ +\+\+\+|^[0-9]+ +---/ { next }
        {
            call = $2
            sub(/\(.*/, "", call)
            if (call == "" || call ~ /^</) { next }
            seen[call]++
            if (index($0, "\"" folder) > 0 || index($0, "\"" part "\"") > 0) { started = 1 }
            if (started) { print call, seen[call] }
        }' "$work/trace"
}

# check WHAT SIGNAL CALL: SIGKILL stops the program on entry to the call,
# before it runs; SIGTERM right after it (the call runs, and the signal is
# taken on the way back).
check() {
    local what=$1 signal=$2 call=$3 content
    local before_cut=0 named=0
    case $signal:$call in
    KILL:ftruncate | TERM:write) before_cut=1 ;;
    KILL:renameat* | KILL:unlinkat | TERM:linkat | TERM:renameat*) named=1 ;;
    esac
    if [[ $kind != danglinglink ]]; then
        if cmp -s "$file" "$new"; then
            content=new
        elif cmp -s "$file" "$old"; then
            content=old
        elif ((before_cut)) &&
            cmp -s "$file" <(cat "$new"; tail -c +$(($(stat -c %s "$new") + 1)) "$old"); then
            # Between the whole write and the cut of a longer old file: the
            # new picture stands whole before the old tail, and opens as the
            # new one (reading stops after the 400th item).
            content=new-then-old-tail
        else
            fail "$kind, $what: the target is neither the old file nor the new one"
            return
        fi
    fi
    if [[ $kind == danglinglink ]]; then
        if [[ -e $file ]] && ! cmp -s "$file" "$new"; then
            fail "$kind, $what: the link's target is not the new picture"
        fi
        local made
        made=$(ls -A "$work/elsewhere")
        [[ -z $made || $made == p.txt ]] ||
            fail "$kind, $what: the link's folder holds $(echo $made)"
        [[ -L $typed ]] || fail "$kind, $what: the link was replaced"
    fi
    if [[ -n $second ]] && ! cmp -s "$file" "$second"; then
        fail "$kind, $what: the file's second name no longer shows the same file"
    fi
    if [[ $kind != danglinglink ]] && [[ $(attributes "$file") != "$before" ]]; then
        fail "$kind, $what: owner, group, mode or ACL changed: $(attributes "$file" | tr '\n' ' ')"
    fi
    local now
    now=$(ls -A "$folder")
    if [[ $now != "$entries" ]]; then
        # A kill between naming the finished new file and renaming it over
        # the target leaves that name; the next save in the folder removes
        # it, since no running save holds it.
        if ((named)); then
            printf '%s\n' "Esc Down Down Space \"$folder/other.txt\" Enter Esc Down Space" \
                >"$work/other.keys"
            ${user:+runuser -u $user --} "$zebo" --play "$work/other.keys" >/dev/null 2>&1
            rm -f "$folder/other.txt"
            now=$(ls -A "$folder")
        fi
        [[ $now == "$entries" ]] ||
            fail "$kind, $what: the folder holds $(echo $now) instead of $(echo $entries)"
    fi
}

run_case() {  # run_case KIND
    setup "$1" || { echo "skip: $1: this machine does not let the test mount a file"; return; }
    # The whole save first: the new picture, all kept.
    reset_target
    run_zebo
    check "the whole save" none none
    cmp -s "$file" "$new" || fail "$kind: the save did not write the new picture"

    local count=0 call nth signal
    while read -r call nth; do
        for signal in KILL TERM; do
            reset_target
            run_zebo -e trace="$call" -e inject="$call:signal=$signal:when=$nth" 2>/dev/null
            check "SIG$signal at $call #$nth" "$signal" "$call"
            count=$((count + 1))
        done
    done < <(points)
    ((count > 20)) || fail "$kind: only $count points were tried"

    # A signal that interrupts the sync is answered by syncing again.
    reset_target
    run_zebo -e trace=fsync -e inject=fsync:error=EINTR:when=1
    cmp -s "$file" "$new" || fail "$kind: an interrupted sync failed the save"
    grep -q 'error' "$work/err" && fail "$kind: an interrupted sync was reported: $(cat "$work/err")"
    # A sync that a signal interrupts every time is given up after a few
    # tries: the save fails with the channel's report, the picture is
    # rescued, and a replaced file is as it was. (From the save's first
    # sync on: the recovery copy's before it must go through.) The time-out
    # only bounds a run that would otherwise never end.
    local first_sync in_place=0
    case $kind in unwritable | sticky | hardlink | mounted) in_place=1 ;; esac
    first_sync=$(points | awk '$1 == "fsync" { print $2; exit }')
    [[ -n $first_sync ]] || fail "$kind: the save syncs nothing"
    for signal in none TERM HUP; do
        reset_target
        rm -rf "$work/state/zebo"
        local how="error=EINTR"
        [[ $signal == none ]] || how="$how:signal=$signal"
        timeout -s KILL 120 strace -f -o /dev/null ${user:+-u $user} -e trace=fsync \
            -e inject="fsync:$how:when=$first_sync+" "$zebo" --play "$work/save.keys" \
            >"$work/out" 2>"$work/err"
        local status=$? want="Device I/O error in line 20 of module ZEBO"
        [[ $signal == none ]] || want="*Break*"
        ((status == 0)) || fail "$kind, syncs always interrupted ($signal): status $status"
        grep -qF "$want" "$work/out" ||
            fail "$kind, syncs always interrupted ($signal): ended with $(cat -v "$work/out")"
        compgen -G "$work/state/zebo/*.txt" >/dev/null ||
            fail "$kind, syncs always interrupted ($signal): no picture was rescued: $(cat "$work/err")"
        if ((in_place)); then
            # Written over the old content before the sync failed.
            cmp -s "$file" "$new" || cmp -s "$file" "$old" ||
                fail "$kind, syncs always interrupted ($signal): the target is neither picture"
        elif [[ $kind == danglinglink ]]; then
            [[ ! -e $file ]] || fail "$kind, syncs always interrupted ($signal): the link's target was made"
        else
            cmp -s "$file" "$old" ||
                fail "$kind, syncs always interrupted ($signal): the old file was not kept"
        fi
        [[ $(ls -A "$folder") == "$entries" ]] ||
            fail "$kind, syncs always interrupted ($signal): the folder holds $(ls -A "$folder" | tr '\n' ' ')"
    done
    rm -rf "$work/state/zebo"
    # A close that a signal interrupts has closed the file all the same
    # (Linux frees the descriptor first): the save stands.
    # (From the first close of the save on: the loader's own closes must
    # not fail.)
    local first_close
    first_close=$(points | awk '$1 == "close" { print $2; exit }')
    [[ -n $first_close ]] || fail "$kind: the save closes nothing"
    reset_target
    run_zebo -e trace=close -e inject="close:error=EINTR:when=$first_close+"
    cmp -s "$file" "$new" || fail "$kind: an interrupted close failed the save"
    grep -q 'error' "$work/err" && fail "$kind: an interrupted close was reported: $(cat "$work/err")"
    echo "$kind: $count points"
}

for kind in plain unwritable sticky hardlink acl danglinglink image; do
    run_case "$kind"
done

# A file system without unnamed files, without a rename that never
# replaces and without hard links (FAT): a save of a new file still makes
# it, and leaves no temporary.
setup plain
rm "$file"
# (Without /proc the program makes no unnamed files.)
run_zebo -e trace=access,renameat2,linkat,link \
    -e inject=access:error=ENOENT -e inject=renameat2:error=EINVAL \
    -e inject=linkat:error=EPERM -e inject=link:error=EPERM
cmp -s "$file" "$work/new.txt" || fail "nolinks: a new file was not saved: $(cat "$work/err")"
[[ $(ls -A "$folder") == p.txt ]] || fail "nolinks: the folder holds $(ls -A "$folder" | tr '\n' ' ')"
# A mount lives in a namespace of its own, gone when the case ends.
if unshare -m true 2>/dev/null; then
    export -f setup reset_target run_zebo points check run_case picture attributes fail
    export zebo work
    unshare -m --propagation private bash -c 'failures=0; run_case mounted; exit $failures' ||
        failures=$((failures + 1))
else
    echo "skip: mounted: this machine gives the test no mount namespace"
fi

((failures == 0)) || { echo "$failures failures"; exit 1; }
echo "every save cut off anywhere left the old file or the new one"
