// The Linux call that the file channel makes and Emscripten's C library
// declares but does not have: it fails as on a file system that does not
// offer it, and the file channel copes. (A rename that never replaces needs
// nothing here: without renameat2 and hard links the file channel looks
// first and then renames.)
#include <fcntl.h>

#include <cerrno>

// Reserving room ahead: the browser's file system has no such thing.
extern "C" int fallocate(int, int, off_t, off_t) {
    errno = EOPNOTSUPP;
    return -1;
}
