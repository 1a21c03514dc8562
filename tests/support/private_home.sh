# Sourced first by the shell tests that run zebo. Beside a test's own store,
# zebo falls back to other rescue places, and every start, --recover and
# `zebo rescued` look in all of them: the store under the password
# database's home folder, the runtime folder, the temporary folder, the
# current folder. A test that shared them would list the pictures of the
# user's and of other runs (a suite running beside it), take another run's
# picture for the newest, and turn other runs' recovery copies into rescue
# files. The script sets the other three to folders of its own. For the
# store under the home folder it starts again in a mount namespace of its
# own, with a scratch folder mounted over that store (or over the state
# folder it would be made in), where it may make one: as root, as CI runs.
# The rest of the home folder stays as it is, for the tools installed
# there. PRIVATE_HOME is the scratch folder, which the script removes at
# its end.
if [[ -z ${PRIVATE_HOME:-} ]] && (($(id -u) == 0)) && unshare -m true 2>/dev/null; then
    private_store=$(getent passwd "$(id -u)" | cut -d: -f6)/.local/state
    [[ -d $private_store/zebo ]] && private_store=$private_store/zebo
    if [[ -d $private_store ]]; then
        PRIVATE_HOME=$(mktemp -d /tmp/zebo-private-home.XXXXXX)
        export PRIVATE_HOME
        exec unshare -m --propagation private bash -c \
            'mount --bind "$1" "$2" || echo "$2 could not be made private" >&2
            shift 2
            exec bash "$@"' _ "$PRIVATE_HOME" "$private_store" "$0" "$@"
    fi
    # Neither is there: no picture of the user's to hide.
fi
