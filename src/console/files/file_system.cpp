// Descriptors, waits, syncs, whole writes and error codes of the host's
// file system.
//
// The error tables say which of the host's codes count as a sharing or lock
// violation (70), as access refused (75), as no more files (67), and so on;
// a code that no row names becomes the error that the failure table gives
// for "any other" failure of that kind.
#include "console/files/file_system.h"

#include "console/run/run_errors.h"

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

namespace console::file_system {

namespace {

void waitFor(int fd, short events, int timeout_ms) {
    pollfd entry{fd, events, 0};
    // Any outcome (ready, time up, a signal, an error) sends the caller back
    // to try again, after it has looked for a break request.
    (void)::poll(&entry, 1, timeout_ms);
}

bool isLockViolation(int code) {
    return code == ETXTBSY || code == EBUSY;
}

bool isAccessRefused(int code) {
    return code == EACCES || code == EPERM || code == EROFS || code == EISDIR;
}

}  // namespace

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

int Descriptor::reset() {
    if (fd_ < 0) {
        return 0;
    }
    // No retry on EINTR: on this host the descriptor is gone either way.
    int result = ::close(fd_);
    fd_ = -1;
    return result == 0 || errno == EINTR ? 0 : errno;
}

void waitReadable(int fd, int timeout_ms) {
    waitFor(fd, POLLIN, timeout_ms);
}

void waitWritable(int fd, int timeout_ms) {
    waitFor(fd, POLLOUT, timeout_ms);
}

void pause(int timeout_ms) {
    (void)::poll(nullptr, 0, timeout_ms);
}

LockTry tryLock(int fd, FileLock kind) {
    const int operation = (kind == FileLock::shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    for (;;) {
        if (::flock(fd, operation) == 0) {
            return LockTry::taken;
        }
        if (errno == EINTR) {
            continue;
        }
        // Any other refusal (ENOLCK, EINVAL, ENOSYS...) means that locks
        // are not kept here; the reading or writing goes on without one.
        return errno == EWOULDBLOCK ? LockTry::busy : LockTry::none;
    }
}

SigpipeBlock::SigpipeBlock() {
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    if (pthread_sigmask(SIG_BLOCK, &pipeOnly, &oldMask_) != 0) {
        return;
    }
    active_ = true;
    sigset_t pending;
    sigemptyset(&pending);
    wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

SigpipeBlock::~SigpipeBlock() {
    if (!active_) {
        return;
    }
    if (!wasPending_) {
        // Take the SIGPIPE that our own writes raised, if any, so that it is
        // not delivered when the mask comes back.
        sigset_t pipeOnly;
        sigemptyset(&pipeOnly);
        sigaddset(&pipeOnly, SIGPIPE);
        timespec noWait{0, 0};
        while (sigtimedwait(&pipeOnly, nullptr, &noWait) == SIGPIPE) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
}

int renameWithoutReplacing(int fromFolder, const std::string& from, int toFolder,
                           const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
#endif
    // A system or file system without the flag: a hard link never replaces
    // either.
    if (::linkat(fromFolder, from.c_str(), toFolder, to.c_str(), 0) == 0) {
        (void)::unlinkat(fromFolder, from.c_str(), 0);
        return 0;
    }
    // The refusals that mean "no hard links here". The file moved has no
    // name but this one, so "too many links" (EMLINK, as Emscripten's
    // linkat answers) cannot be about it and means the same.
    const int refused = errno;
    if (refused != EPERM && refused != EOPNOTSUPP && refused != ENOSYS && refused != EMLINK) {
        return refused;
    }
    // A file system without hard links either (FAT): a look and a plain
    // rename, two steps, which only a program making the very name in the
    // same moment could come between.
    struct stat existing {};
    if (::fstatat(toFolder, to.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        return EEXIST;
    }
    if (errno != ENOENT) {
        return errno;
    }
    if (::renameat(fromFolder, from.c_str(), toFolder, to.c_str()) != 0) {
        return errno;
    }
    return 0;
}

bool fileStatus(int fd, struct stat& info, bool& mountRoot) {
    mountRoot = false;
#ifdef STATX_ATTR_MOUNT_ROOT
    struct statx status {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &status) == 0 &&
        (status.stx_mask & STATX_BASIC_STATS) == STATX_BASIC_STATS) {
        info = {};
        info.st_dev = makedev(status.stx_dev_major, status.stx_dev_minor);
        info.st_ino = status.stx_ino;
        info.st_mode = status.stx_mode;
        info.st_nlink = status.stx_nlink;
        info.st_uid = status.stx_uid;
        info.st_gid = status.stx_gid;
        info.st_rdev = makedev(status.stx_rdev_major, status.stx_rdev_minor);
        info.st_size = static_cast<off_t>(status.stx_size);
        info.st_blksize = static_cast<blksize_t>(status.stx_blksize);
        info.st_blocks = static_cast<blkcnt_t>(status.stx_blocks);
        info.st_atim = {status.stx_atime.tv_sec, status.stx_atime.tv_nsec};
        info.st_mtim = {status.stx_mtime.tv_sec, status.stx_mtime.tv_nsec};
        info.st_ctim = {status.stx_ctime.tv_sec, status.stx_ctime.tv_nsec};
        mountRoot = (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                    (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
        return true;
    }
#endif
    // No statx (or not all of the status from it): fstat says all but the
    // mount.
    return ::fstat(fd, &info) == 0;
}

int writeAll(int fd, std::string_view bytes, const BetweenTries& betweenTries) {
    int interrupted = 0;
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(put));
            interrupted = 0;
        } else if (put < 0 && errno == EINTR) {
            if (++interrupted == interruptedAttempts) {
                return EINTR;
            }
            if (betweenTries) {
                betweenTries();
            }
        } else {
            return put == 0 ? ENOSPC : errno;
        }
    }
    return 0;
}

int syncFile(int fd, const BetweenTries& betweenTries) {
    for (int attempt = 1;; ++attempt) {
        if (::fsync(fd) == 0) {
            return 0;
        }
        const int code = errno;
        if (code != EINTR) {
            // A pipe or device that has nothing to sync.
            return code == EINVAL || code == EROFS ? 0 : code;
        }
        if (attempt == interruptedAttempts) {
            return EINTR;
        }
        if (betweenTries) {
            betweenTries();
        }
    }
}

int writeWholeInPlace(int fd, std::string_view bytes, const BetweenTries& betweenTries) {
#ifdef FALLOC_FL_KEEP_SIZE
    if (!bytes.empty() &&
        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0) {
        const int code = errno;
        if (code == ENOSPC || code == EDQUOT || code == EFBIG) {
            return code;
        }
        // Other answers mean the file system cannot reserve room ahead.
    }
#endif
    if (const int code = writeAll(fd, bytes, betweenTries); code != 0) {
        return code;
    }
    // The new content stands whole before the old tail goes: in between,
    // the file opens as the new picture, since reading stops after the
    // 400th item.
    for (int attempt = 1;; ++attempt) {
        if (::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0) {
            break;
        }
        if (errno != EINTR) {
            return errno;
        }
        if (attempt == interruptedAttempts) {
            return EINTR;
        }
        if (betweenTries) {
            betweenTries();
        }
    }
    return syncFile(fd, betweenTries);
}

namespace {

// Every operation reports a refused access the same way: a sharing or lock
// violation is 70, any other refusal 75; 0 when the code is no refusal.
int refusalError(int code) {
    if (isAccessRefused(code)) {
        return error::pathFileAccessError;
    }
    if (isLockViolation(code)) {
        return error::permissionDenied;
    }
    return 0;
}

}  // namespace

int openForReadingError(int code) {
    if (const int refused = refusalError(code)) {
        return refused;
    }
    switch (code) {
    case ENOTDIR:
        return error::pathNotFound;
    case EMFILE:
    case ENFILE:
        return error::tooManyFiles;
    case ENAMETOOLONG:
        return error::badFileName;
    case ENODEV:
    case ENXIO:
        return error::deviceUnavailable;
    case ENOMEM:
        return error::outOfMemory;
    default:
        // A missing file, a loop of links, or any other refusal that is not
        // about access.
        return error::fileNotFound;
    }
}

int openForWritingError(int code) {
    if (const int refused = refusalError(code)) {
        return refused;
    }
    switch (code) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
        return error::pathNotFound;
    case EMFILE:
    case ENFILE:
    case ENOSPC:
    case EDQUOT:
        return error::tooManyFiles;
    case ENAMETOOLONG:
        return error::badFileName;
    case ENODEV:
    case ENXIO:
        return error::deviceUnavailable;
    case ENOMEM:
        return error::outOfMemory;
    default:
        return error::deviceIoError;
    }
}

int readError(int code) {
    if (const int refused = refusalError(code)) {
        return refused;
    }
    switch (code) {
    case ENODEV:
    case ENXIO:
        return error::deviceUnavailable;
    case ETIMEDOUT:
        return error::deviceTimeout;
    default:
        return error::deviceIoError;
    }
}

int writeError(int code) {
    if (const int refused = refusalError(code)) {
        return refused;
    }
    switch (code) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return error::diskFull;
    case EIO:
        // The system reports a write fault.
        return error::deviceFault;
    case ENODEV:
    case ENXIO:
        return error::deviceUnavailable;
    case ETIMEDOUT:
        return error::deviceTimeout;
    default:
        return error::deviceIoError;
    }
}

int replaceError(int code) {
    if (const int refused = refusalError(code)) {
        return refused;
    }
    switch (code) {
    case ENOENT:
    case ENOTDIR:
        return error::pathNotFound;
    case ENOSPC:
    case EDQUOT:
        return error::diskFull;
    default:
        return error::deviceIoError;
    }
}

}  // namespace console::file_system
