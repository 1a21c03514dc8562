/*
 * Makes the folder, mounts a small tmpfs on it where the platform allows, and detaches it at
 * destruction only if that mount succeeded.
 */
#include "support/full_disk.h"

#include <sys/mount.h>

namespace testing_support {

FullDisk::FullDisk(const std::filesystem::path& where) : where_(where) {
    std::filesystem::create_directories(where_);
#ifndef __EMSCRIPTEN__
    mounted_ = ::mount("tmpfs", where_.c_str(), "tmpfs", 0, "size=4k") == 0;
#endif
}

FullDisk::~FullDisk() {
#ifndef __EMSCRIPTEN__
    if (mounted_) {
        ::umount2(where_.c_str(), MNT_DETACH);
    }
#endif
}

}  // namespace testing_support
