// What many saves into the same folders look up once instead of once a
// save: the walk to each folder (its descriptor, reached by the link rules
// of save_target.h), whether the folder gives new files an ACL of its own,
// and whether an unnamed file can be linked into place through
// /proc/self/fd. A batch of outputs shares one; its threads may use it at
// the same time.
//
// What is looked up stays as it was found for the rest of the batch: its
// outputs all go to the folder that the batch reached at its first output,
// also when a folder on the way is renamed meanwhile.
#pragma once

#include "console/files/file_system.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace console::file_system {

class SaveFolders {
public:
    // A folder as the walk to it ended: the folder, or the run-time error
    // that stopped the walk; and how many more links a save may follow
    // from there.
    struct Walk {
        SharedFolder folder;
        int error = 0;
        int linksLeft = 0;
    };

    // The walk to the folder part of a path, when one was remembered.
    std::optional<Walk> walkTo(const std::string& folderPath);
    void rememberWalk(const std::string& folderPath, const Walk& walk);

    // Does the folder give a file made in it an ACL of its own (a default
    // ACL)? Looked up at the first ask for each folder.
    bool givesAcl(const SharedFolder& folder);

    // Can an unnamed file be linked into place through /proc/self/fd?
    // Looked up at the first ask.
    bool unnamedFilesLink();

private:
    std::mutex mutex_;
    std::map<std::string, Walk> walks_;
    // Each folder kept with its answer, so that no other takes its place.
    std::vector<std::pair<SharedFolder, bool>> givesAcl_;
    std::optional<bool> unnamedFilesLink_;
};

// The look that unnamedFilesLink makes: is /proc/self/fd there to link
// through?
bool procDescriptorsLink();

}  // namespace console::file_system
