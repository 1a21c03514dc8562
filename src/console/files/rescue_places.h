// Where rescued pictures can go. The rescue store is the place meant for
// them; when it cannot be used (its folder cannot be made, the disk under
// it is full, it is not the user's own, or other users may write to it), a
// picture goes to the next place that works rather than being lost, and
// whoever looks for rescued pictures looks in every place.
//
// The places, in the order they are tried:
//   the store: $XDG_STATE_HOME/zebo, else ~/.local/state/zebo (from $HOME,
//     else from the password database);
//   ~/.local/state/zebo under the home folder of the password database;
//   $XDG_RUNTIME_DIR/zebo;
//   zebo-<uid> under $TMPDIR, else under /tmp;
//   the current folder.
// A folder that others could write to, or that belongs to someone else,
// would let them plant the picture that --recover opens or take the one
// that is kept, so it is never used; nor is a file in a place that is not
// the user's own.
#pragma once

#include "console/files/file_system.h"

#include <sys/stat.h>

#include <string>
#include <vector>

namespace console {

// The store's folder, or why there is none.
struct StoreFolder {
    std::string path;     // empty when there is no place
    std::string problem;  // why, when path is empty
};
StoreFolder rescueFolder();

struct RescuePlace {
    std::string path;
    bool madeWhenMissing = true;  // false for the current folder, which is there or not
};

// The places in the order they are tried, each once; a place whose
// variable is not set (or is not an absolute path) is left out.
std::vector<RescuePlace> rescuePlaces();

// A place opened for keeping pictures in, or why it cannot be used.
struct OpenedPlace {
    file_system::Descriptor folder;
    std::string problem;  // when folder is not valid
};

// Opens the place's folder, making it first (and its missing parents, each
// 0700) when make is set and the place is made when missing. A folder that
// is not the user's own or that other users may write to is refused.
OpenedPlace openRescuePlace(const RescuePlace& place, bool make);

// Creates the folder (and its missing parents, each 0700) if needed; the
// problem, or empty when it is there.
std::string makeRescueFolder(const std::string& path);

// Is this a file of a place that may be listed, opened or removed: a
// regular file (not a link) of the user's own?
bool isOwnFile(const struct stat& info);

}  // namespace console
