// The lookups of a batch, each made at its first ask.
#include "console/files/save_folders.h"

#include "console/files/file_acl.h"

#include <unistd.h>

namespace console::file_system {

// A remembered failure comes back too, with its error set, so nullopt means only that no walk was
// remembered. The caller gets a copy and may move the folder out of it.
std::optional<SaveFolders::Walk> SaveFolders::walkTo(const std::string& folderPath) {
    std::lock_guard lock(mutex_);
    const auto found = walks_.find(folderPath);
    if (found == walks_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void SaveFolders::rememberWalk(const std::string& folderPath, const Walk& walk) {
    std::lock_guard lock(mutex_);
    // emplace leaves an entry already there, so when two threads walk the same path, the first one
    // remembered stays.
    walks_.emplace(folderPath, walk);
}

bool SaveFolders::givesAcl(const SharedFolder& folder) {
    std::lock_guard lock(mutex_);
    // Matches the shared descriptor object, not the path.
    for (const auto& [known, gives] : givesAcl_) {
        if (known == folder) {
            return gives;
        }
    }
    const bool gives = folderGivesAcl(folder->get());
    givesAcl_.emplace_back(folder, gives);
    return gives;
}

bool SaveFolders::unnamedFilesLink() {
    std::lock_guard lock(mutex_);
    // Unset means not asked yet; a false answer is kept as well.
    if (!unnamedFilesLink_) {
        unnamedFilesLink_ = procDescriptorsLink();
    }
    return *unnamedFilesLink_;
}

bool procDescriptorsLink() {
    return ::access("/proc/self/fd", X_OK) == 0;
}

}  // namespace console::file_system
