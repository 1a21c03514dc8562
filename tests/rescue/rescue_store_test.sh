#!/bin/bash
# The rescue store against the real binary:
# - 130 runs that end at the same moment each keep their own picture;
# - with neither XDG_STATE_HOME nor HOME set, the picture still goes to the
#   store under the home folder that the password database gives;
# - a run killed (kill -9) while it waits with an unsaved picture leaves a
#   recovery copy that the next start turns into a rescue file, listed by
#   `zebo rescued` as recovered, while the copy of a run that still runs is
#   left alone; a run that ends in order leaves no copy behind.
#
# Usage: rescue_store_test.sh ZEBO
set -u
zebo=$(realpath "$1")
work=$(mktemp -d /tmp/zebo-rescue-store.XXXXXX)
waiting=
trap '[[ -n $waiting ]] && kill -KILL $waiting 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"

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
kill -KILL $waiting
wait $waiting 2>/dev/null
exec {feed}>&-
waiting=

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

((failures == 0)) || { echo "$failures failures"; exit 1; }
echo "every picture was kept"
