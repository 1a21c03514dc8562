// Calls that a storm of signals interrupts: loaded into the zebo binary
// (LD_PRELOAD) by the tests of a save whose writes never get through.
// ZEBO_TEST_INTERRUPTED_CALL names the call (write or ftruncate) and
// ZEBO_TEST_INTERRUPTED_FOLDER a folder: every such call on a regular file
// in that folder fails with EINTR, having done nothing, as a file system
// that answers EINTR for ever would have it. With
// ZEBO_TEST_INTERRUPTED_SIGNAL (a signal's number) the first of them also
// raises that signal, which a storm would have brought. Every other call,
// and every call without the variables, goes through as it is.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Is the descriptor a regular file directly in the folder? An unnamed new
// file counts too: its link reads "FOLDER/#INODE (deleted)".
bool inFolder(int fd) {
    const char* folder = std::getenv("ZEBO_TEST_INTERRUPTED_FOLDER");
    struct stat info {};
    if (folder == nullptr || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length < 0) {
        return false;
    }
    path[length] = '\0';
    const std::size_t folderLength = std::strlen(folder);
    return std::strncmp(path, folder, folderLength) == 0 && path[folderLength] == '/' &&
           std::strchr(path + folderLength + 1, '/') == nullptr;
}

bool interrupts(const char* call, int fd) {
    const char* named = std::getenv("ZEBO_TEST_INTERRUPTED_CALL");
    if (named == nullptr || std::strcmp(named, call) != 0 || !inFolder(fd)) {
        return false;
    }
    static bool raised = false;
    if (!raised) {
        raised = true;
        if (const char* signal = std::getenv("ZEBO_TEST_INTERRUPTED_SIGNAL")) {
            ::kill(::getpid(), std::atoi(signal));
        }
    }
    errno = EINTR;
    return true;
}

template <typename Call>
Call next(const char* name) {
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t size) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    return interrupts("write", fd) ? -1 : real(fd, bytes, size);
}

extern "C" int ftruncate(int fd, off_t length) {
    static const auto real = next<int (*)(int, off_t)>("ftruncate");
    return interrupts("ftruncate", fd) ? -1 : real(fd, length);
}
