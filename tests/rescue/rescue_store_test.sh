#!/bin/bash
# The rescue store against the real binary:
# - 130 runs that end at the same moment each keep their own picture, and
#   no two of one second share a number;
# - with neither XDG_STATE_HOME nor HOME set, the picture still goes to the
#   store under the home folder that the password database gives;
# - a run killed (kill -9) while it waits with an unsaved picture leaves a
#   recovery copy that the next start turns into a rescue file, listed by
#   `zebo rescued` as recovered, while the copy of a run that still runs is
#   left alone; a run that ends in order leaves no copy behind;
# - the store keeps the newest 200 by their names, whatever the files' times
#   say, and never removes the picture just kept;
# - a store that cannot be used (XDG_STATE_HOME is /proc/1 or a file, the
#   store is full, another user's or open to others; HOME=/ for a user)
#   sends the picture to the next place: the store under the password
#   database's home folder, $XDG_RUNTIME_DIR/zebo, a folder of the user's
#   own under the temporary folder; the line on standard error names it,
#   and `zebo rescued` and --recover find it there, and never a file that
#   another user planted.
#
# Usage: rescue_store_test.sh ZEBO
set -u
source "$(dirname "$0")/../support/private_home.sh"
source "$(dirname "$0")/../support/process_start.sh"
zebo=$(realpath "$1")
work=$(mktemp -d /tmp/zebo-rescue-store.XXXXXX)
# The run that waits for a key, by its number and start (see process_start.sh).
waiting= waiting_start=
still_waiting() {
    [[ -n $waiting_start && $(process_start "$waiting") == "$waiting_start" ]]
}
trap 'still_waiting && kill -KILL $waiting 2>/dev/null; rm -rf "$work" ${PRIVATE_HOME:+"$PRIVATE_HOME"}' EXIT
chmod 755 "$work"
# The other rescue places are the test's own too (see private_home.sh).
mkdir -m 1777 "$work/tmp"
export TMPDIR=$work/tmp
unset XDG_RUNTIME_DIR
cd "$work" || exit 1

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# picture ROW COLUMN: the picture file of a picture whose only non-zero
# cell is (ROW, COLUMN), in colour 15, as a save writes it.
picture() {
    awk -v row="$1" -v col="$2" 'BEGIN {
        for (r = 1; r <= 20; r++) {
            line = ""
            for (c = 1; c <= 20; c++) {
                line = line " " ((r == row && c == col) ? 15 : 0) " " (c < 20 ? "," : "\r\n")
            }
            printf "%s", line
        }
    }'
}

# keys_to ROW COLUMN: the keys that paint that cell, from the start.
keys_to() {
    local keys="" i
    for ((i = 1; i < $1; i++)); do keys+="Down "; done
    for ((i = 1; i < $2; i++)); do keys+="Right "; done
    echo "${keys}Space"
}

# --- 130 runs ending at once.
export XDG_STATE_HOME=$work/many
mkdir -p "$work/scripts" "$work/expected"
for ((i = 0; i < 130; i++)); do
    row=$((i / 20 + 1)) col=$((i % 20 + 1))
    echo "$(keys_to $row $col) Ctrl+Break" >"$work/scripts/$i.keys"
    picture $row $col >"$work/expected/$i.txt"
done
# All wait at one gate, then start and end together.
exec 9>"$work/gate"
flock -x 9
for ((i = 0; i < 130; i++)); do
    flock -s "$work/gate" "$zebo" --play "$work/scripts/$i.keys" >/dev/null 2>"$work/many-$i.err" &
done
flock -u 9
wait
exec 9>&-
kept=$(ls "$work/many/zebo" | grep -c '^picture-.*-break\.txt$')
((kept == 130)) || fail "130 runs ending at once kept $kept pictures"
sums() { for f in "$@"; do md5sum <"$f"; done | sort; }
diff <(sums "$work/expected/"*.txt) <(sums "$work/many/zebo/"picture-*) >/dev/null ||
    fail "the 130 rescue files are not the 130 pictures, one each"
for ((i = 0; i < 130; i++)); do
    grep -q '^zebo: the unsaved picture was kept in ' "$work/many-$i.err" ||
        fail "run $i did not say where its picture went: $(cat "$work/many-$i.err")"
done
# Kept at the same moment, yet no two of one second share a number: the
# names alone put them in an order. The claims on the numbers are gone.
shared=$(ls "$work/many/zebo" |
    sed -n 's/^picture-\([0-9-]\{17\}\)-[0-9]*\(-\([0-9]*\)\)\{0,1\}-break\.txt$/\1 \3/p' |
    sort | uniq -d)
[[ -z $shared ]] || fail "rescues of one second share a number: $shared"
[[ -z $(ls -A "$work/many/zebo" | grep -v '^picture-') ]] ||
    fail "the store holds more than the rescue files: $(ls -A "$work/many/zebo" | grep -v '^picture-')"

# --- No XDG_STATE_HOME, no HOME: the password database's home folder.
home=$(getent passwd "$(id -u)" | cut -d: -f6)
echo "$(keys_to 3 4) Ctrl+Break" >"$work/home.keys"
mkdir -p "$work/home"
if unshare -m true 2>/dev/null; then
    # The home folder is a scratch folder mounted over it, in a mount
    # namespace of this test's own: the real one is never touched.
    unshare -m --propagation private bash -c '
        mount --bind "$1" "$2" &&
        env -u HOME -u XDG_STATE_HOME "$3" --play "$4" >/dev/null 2>"$5" &&
        cp -r "$2/.local" "$1/seen"' _ "$work/home" "$home" "$zebo" "$work/home.keys" \
        "$work/home.err" || fail "the run without HOME could not be made"
    found=$(ls "$work/home/seen/state/zebo/"picture-* 2>/dev/null)
    [[ -n $found ]] && cmp -s "$found" <(picture 3 4) ||
        fail "without HOME the picture did not go to $home/.local/state/zebo: $(cat "$work/home.err")"
else
    env -u HOME -u XDG_STATE_HOME "$zebo" --play "$work/home.keys" >/dev/null 2>"$work/home.err"
    path=$(sed -n 's/^zebo: the unsaved picture was kept in //p' "$work/home.err")
    [[ $path == "$home/.local/state/zebo/"* ]] && cmp -s "$path" <(picture 3 4) ||
        fail "without HOME the picture did not go to $home/.local/state/zebo: $(cat "$work/home.err")"
    rm -f "$path"
fi
grep -q "kept in $home/.local/state/zebo/picture-" "$work/home.err" ||
    fail "the run without HOME did not name its rescue file: $(cat "$work/home.err")"

# --- kill -9 while a run waits with an unsaved picture.
export XDG_STATE_HOME=$work/killed
# The keys come through a pipe that stays open: the program waits for a
# key with the picture unsaved, for the next key that never comes.
echo "$(keys_to 5 6)" >"$work/wait.keys"
start_waiting() {
    exec {feed}> >(exec "$zebo" --play - >/dev/null 2>&1)
    waiting=$!
    waiting_start=$(process_start "$waiting")
    cat "$work/wait.keys" >&"$feed"
    local i
    for ((i = 0; i < 1200; i++)); do
        ls "$XDG_STATE_HOME/zebo/"recovery-*.txt >/dev/null 2>&1 && return 0
        sleep 0.05
    done
    return 1
}
start_waiting || fail "no recovery copy appeared while the run waited"
copy=$(ls "$XDG_STATE_HOME/zebo/"recovery-*.txt 2>/dev/null | head -n 1)
cmp -s "$copy" <(picture 5 6) || fail "the recovery copy is not the picture"
# Another start while the run lives leaves its copy alone.
"$zebo" rescued >"$work/list-live" 2>"$work/list-live.err"
[[ -f $copy ]] || fail "a second start took the copy of a run that still runs"
grep -q recovered "$work/list-live" "$work/list-live.err" &&
    fail "a run that still runs was listed as recovered: $(cat "$work/list-live")"
still_waiting || fail "the waiting run ended before kill -9"
kill -KILL $waiting
wait $waiting 2>/dev/null
exec {feed}>&-
waiting= waiting_start=

"$zebo" rescued >"$work/list" 2>"$work/list.err"
line=$(grep '  recovered after a crash  ' "$work/list")
path=${line##*  }
[[ -n $line && -f $path ]] || fail "zebo rescued did not list the killed run's picture: $(cat "$work/list")"
cmp -s "$path" <(picture 5 6) || fail "the recovered picture is not the one the run had"
grep -q "recovered into $path" "$work/list.err" ||
    fail "the recovery was not said on standard error: $(cat "$work/list.err")"
[[ $line =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}\ [0-9]{2}:[0-9]{2}:[0-9]{2}\ \  ]] ||
    fail "the listed line does not start with the time: $line"
ls "$XDG_STATE_HOME/zebo/" | grep -q '^recovery-' &&
    fail "the recovery copy or its lock is still there: $(ls "$XDG_STATE_HOME/zebo/")"

# A run that ends in order removes its copy: a snap makes it wait (and so
# write a copy) before the break ends it.
export XDG_STATE_HOME=$work/orderly
echo "$(keys_to 7 8) snap:$work/s.raw Ctrl+Break" >"$work/orderly.keys"
"$zebo" --play "$work/orderly.keys" >/dev/null 2>&1
[[ $(ls "$XDG_STATE_HOME/zebo/") == picture-*-break.txt ]] ||
    fail "an orderly end left $(ls "$XDG_STATE_HOME/zebo/")"

# --- The newest 200 by their names: 200 older names with file times in
# 2100 (copied files) leave the new picture in place, listed first.
export XDG_STATE_HOME=$work/capped
mkdir -p "$XDG_STATE_HOME/zebo" && chmod 700 "$XDG_STATE_HOME/zebo"
for ((i = 0; i < 200; i++)); do
    name=picture-$(date -d @$((1700000000 + i)) +%Y-%m-%d-%H%M%S)-$((1000 + i))-quit.txt
    echo "$i" >"$XDG_STATE_HOME/zebo/$name"
done
touch -d 2100-01-01 "$XDG_STATE_HOME/zebo/"picture-*
echo "$(keys_to 2 2) Ctrl+Break" >"$work/capped.keys"
"$zebo" --play "$work/capped.keys" >/dev/null 2>"$work/capped.err"
path=$(sed -n 's/^zebo: the unsaved picture was kept in //p' "$work/capped.err")
[[ -n $path && -f $path ]] && cmp -s "$path" <(picture 2 2) ||
    fail "the store removed the picture it had just kept: $(cat "$work/capped.err")"
count=$(ls "$XDG_STATE_HOME/zebo/" | grep -c '^picture-')
((count == 200)) || fail "the store holds $count rescue files instead of 200"
[[ -e $XDG_STATE_HOME/zebo/picture-$(date -d @1700000000 +%Y-%m-%d-%H%M%S)-1000-quit.txt ]] &&
    fail "the oldest name was kept"
"$zebo" rescued >"$work/capped.list" 2>/dev/null
[[ $(head -n 1 "$work/capped.list") == *"  $path" ]] ||
    fail "the new picture is not listed first: $(head -n 2 "$work/capped.list")"

# --- A store that cannot be used, as root: the picture goes to the store
# under the password database's home folder (a scratch folder mounted over
# it, in a mount namespace of this test's own), and a file that another
# user planted in the store is never listed nor opened.
# in_private_home CASE COMMAND...: runs the command with $work/home-CASE
# mounted over the home folder.
in_private_home() {
    local folder=$work/home-$1
    shift
    mkdir -p "$folder" && chmod 700 "$folder"
    unshare -m --propagation private bash -c 'mount --bind "$1" "$2" && shift 2 && "$@"' _ \
        "$folder" "$home" "$@"
}
if unshare -m true 2>/dev/null; then
    planted=picture-2100-01-01-000000-1-quit.txt
    mkdir -p "$work/planted/zebo" && chmod 777 "$work/planted/zebo"
    picture 9 9 >"$work/planted/zebo/$planted"
    touch -d 2100-01-01 "$work/planted/zebo/$planted"  # the newest by every measure
    chown -R 65534:65534 "$work/planted/zebo"
    mkdir -p "$work/open/zebo" && chmod 777 "$work/open/zebo"
    echo a file >"$work/afile"
    echo "$(keys_to 4 4) Ctrl+Break" >"$work/store.keys"
    # CASE XDG_STATE_HOME REASON (as the line on standard error gives it)
    while read -r case state reason; do
        err=$work/store-$case.err
        in_private_home "$case" bash -c '
            if [[ $1 == full ]]; then
                mkdir -p "$2" && mount -t tmpfs -o size=4k tmpfs "$2" &&
                    head -c 4096 /dev/zero >"$2/filler" || exit 1
            fi
            XDG_STATE_HOME=$2 "$3" --play "$4" >/dev/null 2>"$5"
            XDG_STATE_HOME=$2 "$3" rescued >"$5.list" 2>&1' _ \
            "$case" "$state" "$zebo" "$work/store.keys" "$err" ||
            fail "$case: the run could not be made"
        path=$(sed -n 's/^zebo: the unsaved picture was kept in \([^,]*\),.*/\1/p' "$err")
        seen=$work/home-$case/.local/state/zebo/${path##*/}
        [[ $path == "$home/.local/state/zebo/picture-"* && -f $seen ]] &&
            cmp -s "$seen" <(picture 4 4) ||
            fail "$case: the picture did not go to $home/.local/state/zebo: $(cat "$err")"
        grep -qF "since the rescue store cannot be used: $reason" "$err" ||
            fail "$case: the line does not say why: $(cat "$err")"
        [[ -n $path && $(head -n 1 "$err.list") == *"  $path" ]] ||
            fail "$case: zebo rescued does not list it first: $(cat "$err.list")"
        grep -q "$planted" "$err.list" && fail "$case: zebo rescued listed the planted file"
    done <<CASES
proc /proc/1 cannot make /proc/1/zebo:
file $work/afile cannot make $work/afile/zebo: Not a directory
planted $work/planted $work/planted/zebo belongs to another user
open $work/open other users may write to $work/open/zebo
full $work/full $work/full/zebo: No space left on device
CASES
    # --recover opens the user's own newest picture, not the planted one:
    # the screen shows cell (4, 4) painted, not (9, 9).
    echo "snap:$work/recovered.raw" >"$work/recover.keys"
    in_private_home planted env XDG_STATE_HOME="$work/planted" \
        "$zebo" --play "$work/recover.keys" --recover >/dev/null 2>"$work/recover.err"
    # Cell (R, C) is text cell (R + 2, C + 9): its first pixel row starts at
    # byte 320 * 8 * (R + 1) + 8 * (C + 8).
    pixel_at() { od -An -tu1 -j $((320 * 8 * ($1 + 1) + 8 * ($2 + 8))) -N1 "$work/recovered.raw" | tr -d ' '; }
    [[ $(pixel_at 4 4) == 15 && $(pixel_at 9 9) == 0 ]] ||
        fail "--recover did not open the user's own picture: $(cat "$work/recover.err")"
fi

# --- As a user other than root, with HOME=/ and no XDG_STATE_HOME: the
# password database gives nobody no home folder that exists, so the picture
# goes to the runtime folder, and without one to the temporary folder.
nobody_home=$(getent passwd 65534 | cut -d: -f6)
if [[ $(id -u) == 0 && -n $nobody_home && ! -e $nobody_home ]]; then
    mkdir -p "$work/run-nobody" "$work/tmp" "$work/cwd-nobody"
    chown 65534:65534 "$work/run-nobody" "$work/cwd-nobody"
    chmod 700 "$work/run-nobody" && chmod 1777 "$work/tmp"
    echo "$(keys_to 6 6) Ctrl+Break" >"$work/nobody.keys"
    # Nobody may not reach the build's folder (a checkout in a private
    # folder): a copy of the program where nobody can run it. These runs
    # need none of its modules.
    mkdir -p "$work/bin" && cp "$zebo" "$work/bin/zebo" && chmod 755 "$work/bin" "$work/bin/zebo"
    as_nobody() {  # RUNTIME COMMAND...
        local runtime=$1
        shift
        (cd "$work/cwd-nobody" && setpriv --reuid=65534 --regid=65534 --clear-groups \
            env -u XDG_STATE_HOME HOME=/ TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$runtime" "$@")
    }
    # CASE XDG_RUNTIME_DIR (a relative one is none) FOLDER
    while read -r case runtime expected; do
        err=$work/nobody-$case.err
        as_nobody "$runtime" "$work/bin/zebo" --play "$work/nobody.keys" >/dev/null 2>"$err"
        path=$(sed -n 's/^zebo: the unsaved picture was kept in \([^,]*\),.*/\1/p' "$err")
        [[ -n $path && ${path%/*} == "$expected" ]] && cmp -s "$path" <(picture 6 6) ||
            fail "$case: the picture did not go to $expected: $(cat "$err")"
        grep -qF "since the rescue store cannot be used: cannot make /.local" "$err" ||
            fail "$case: the line does not say why: $(cat "$err")"
        listed=$(as_nobody "$runtime" "$work/bin/zebo" rescued 2>&1)
        [[ -n $path && $listed == *"  $path" ]] || fail "$case: zebo rescued does not list it: $listed"
        rm -f "$path"
    done <<CASES
runtime $work/run-nobody $work/run-nobody/zebo
temporary none $work/tmp/zebo-65534
CASES
fi

((failures == 0)) || { echo "$failures failures"; exit 1; }
echo "every picture was kept"
