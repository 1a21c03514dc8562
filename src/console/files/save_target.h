// Where a save really goes: the folder and the name of the file that a
// typed path stands for once its symbolic links are followed.
//
// Links are followed here, one at a time relative to the folder that holds
// each, so a link is written through (also one that points nowhere yet: its
// target is created) and nothing needs the whole path at once, which may be
// longer than the host allows a path to be when the folder lies deep. The
// folders on the way are walked the same way, so that every link of the
// path, not only the last, meets the rule below.
#pragma once

#include "console/files/file_system.h"

#include <sys/stat.h>

#include <string>

namespace console::file_system {

class SaveFolders;

struct SaveTarget {
    SharedFolder folder;  // the folder that holds (or will hold) the file
    std::string name;     // the file's name in it
    bool exists = false;
    struct stat info {};  // the file, when it exists
    int error = 0;        // a run-time error number when the path fails
};

// Follows the host path to the file that a save writes. A link in a folder
// that others may write to (its group or everyone; sticky, like /tmp, or
// not) is followed only when it belongs to this user or to the folder's
// owner, as the system itself follows links in sticky folders: another
// user's link is refused (75) rather than written through.
//
// With folders (a batch's lookups), the walk to the path's folder is made
// once for all the paths in that folder.
SaveTarget findSaveTarget(const std::string& path, SaveFolders* folders = nullptr);

}  // namespace console::file_system
