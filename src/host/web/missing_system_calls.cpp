// The Linux calls that the file channel makes and Emscripten's C library
// does not have (linux_calls.h declares them). Each behaves as Linux does
// where the browser's file system can, and fails as on a file system that
// does not offer it where it cannot; the file channel copes with both.
#include "host/web/linux_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

// Reserving room ahead: the browser's file system has no such thing.
extern "C" int fallocate(int, int, off_t, off_t) {
    errno = EOPNOTSUPP;
    return -1;
}

// A rename that never replaces. Nothing else runs in the page between the
// look at the new name and the rename, so the two are one step.
extern "C" int renameat2(int oldFolder, const char* oldName, int newFolder, const char* newName,
                         unsigned flags) {
    if ((flags & ~static_cast<unsigned>(RENAME_NOREPLACE)) != 0) {
        errno = EINVAL;
        return -1;
    }
    if ((flags & RENAME_NOREPLACE) != 0) {
        struct stat info {};
        if (::fstatat(newFolder, newName, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            errno = EEXIST;
            return -1;
        }
        if (errno != ENOENT) {
            return -1;
        }
    }
    return ::renameat(oldFolder, oldName, newFolder, newName);
}
