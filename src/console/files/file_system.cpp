// Descriptors, waits, new files and error codes of the host's file system.
//
// The error tables say which of the host's codes count as a sharing or lock
// violation (70), as access refused (75), as no more files (67), and so on;
// a code that no row names becomes the error that the failure table gives
// for "any other" failure of that kind.
#include "console/files/file_system.h"

#include "console/run/run_errors.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>

namespace console::file_system {

namespace {

// Attempts at a name before giving up; each one collides only when another
// file took the very same random name.
constexpr int nameAttempts = 64;

std::uint64_t randomBits(int attempt) {
    std::uint64_t bits = 0;
    try {
        std::random_device device;
        bits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (...) {
        // No random source: time and process id still make a clash unlikely,
        // and O_EXCL makes one harmless.
    }
    bits ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    bits ^= static_cast<std::uint64_t>(::getpid()) << 40;
    bits += static_cast<std::uint64_t>(attempt) * 0x9E3779B97F4A7C15ULL;
    return bits;
}

std::string hiddenName(int attempt) {
    char name[40];
    std::snprintf(name, sizeof name, ".zebo-%016llx.tmp",
                  static_cast<unsigned long long>(randomBits(attempt)));
    return name;
}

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

NewFile createBeside(const std::string& directory, mode_t mode) {
    NewFile file;
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        std::string path = directory + "/" + hiddenName(attempt);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0) {
            file.descriptor = Descriptor(fd);
            file.path = std::move(path);
            file.errorCode = 0;
            return file;
        }
        file.errorCode = errno;
        if (file.errorCode != EEXIST && file.errorCode != EINTR) {
            return file;
        }
    }
    return file;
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
