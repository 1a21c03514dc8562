// The host's file system as the file channel needs it: an owned descriptor,
// waits on pipes and devices that a break can end, syncs and whole writes,
// and what the host's error codes mean as run-time errors.
//
// Kept apart from the channel so that the channel reads as the program's
// rules (buffer, items, the safe save) and this file as the host's.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace console::file_system {

// A descriptor that closes itself.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes the descriptor; the host's error code, or 0.
    int reset();

private:
    int fd_ = -1;
};

// A folder that several files being saved at once stand on: a batch's
// outputs share the one descriptor of their folder.
using SharedFolder = std::shared_ptr<const Descriptor>;

// How long one wait on a pipe or device lasts before the caller looks for a
// break request again.
inline constexpr int waitSlice_ms = 100;

// Blocks until the descriptor is ready for reading or writing, or one wait
// slice has passed. Never spins.
void waitReadable(int fd, int timeout_ms = waitSlice_ms);
void waitWritable(int fd, int timeout_ms = waitSlice_ms);
// Blocks for the time given, for waits on something that gives no sign
// when it is ready (a lock held by another program).
void pause(int timeout_ms);

// Locks on a whole file (flock), which ZEBO's own readers take shared and
// its writers in place exclusive, so that a reader never sees a save half
// written and two saves never write one file at once.
enum class FileLock { shared, exclusive };
enum class LockTry {
    taken,  // held until the descriptor closes
    busy,   // another open file holds a lock in the way: try again later
    none,   // this file system keeps no locks: nothing to wait for
};
LockTry tryLock(int fd, FileLock kind);

// Blocks SIGPIPE while a pipe or device is written, so that a reader that
// went away shows as the error EPIPE instead of ending the process; a
// SIGPIPE raised meanwhile is taken before the old mask comes back.
class SigpipeBlock {
public:
    SigpipeBlock();
    ~SigpipeBlock();
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
    sigset_t oldMask_{};
    bool wasPending_ = false;
    bool active_ = false;
};

// Are the two the same file (the same device and inode)?
inline bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Renames from to to (both in folders given by descriptors), never over
// another file: EEXIST when to is taken. 0 when done.
int renameWithoutReplacing(int fromFolder, const std::string& from, int toFolder,
                           const std::string& to);

// The status of the open file (fstat), and whether it is the root of a
// mount (a file mounted in place, which no rename can replace; false where
// the system cannot tell), in one look. False, with errno, when the status
// cannot be had.
bool fileStatus(int fd, struct stat& info, bool& mountRoot);

// How many times in a row a write, a cut or a sync that a signal
// interrupts is asked: a file system that answers EINTR for ever, or a storm
// of signals, must not hold the program for ever.
inline constexpr int interruptedAttempts = 8;

// What runs before an interrupted call is asked again; it may end the run
// (a break, the end of the session that the interruption stood for).
using BetweenTries = std::function<void()>;

// Writes all the bytes at the descriptor's position; 0 when done, else the
// host's error code (ENOSPC for a write that stored less than asked; EINTR
// when interruptedAttempts tries in a row stored nothing).
int writeAll(int fd, std::string_view bytes, const BetweenTries& betweenTries = {});

// fsync, asked again when a signal interrupts it, up to interruptedAttempts
// times in all. 0 when the data is on the disk (or the file is a kind that
// cannot be synced, such as a pipe), else the host's error code: EINTR when
// every try was interrupted.
int syncFile(int fd, const BetweenTries& betweenTries = {});

// Writes the whole of a file in place over what it held, in one write from
// the start (fd is freshly opened, at offset 0), then cuts what is left of
// a longer old content and syncs. Room for it is taken first where the file
// system can, so that a full disk fails before anything is overwritten. 0
// when done, else the host's error code (ENOSPC for a write that stored
// less than asked, EINTR for a write, cut or sync interrupted every time).
// The caller holds the file's exclusive lock.
int writeWholeInPlace(int fd, std::string_view bytes, const BetweenTries& betweenTries = {});

// Run-time error numbers for the host's error codes, by what failed.
int openForReadingError(int code);
int openForWritingError(int code);
int readError(int code);
int writeError(int code);
int replaceError(int code);  // putting the new file in the target's place

}  // namespace console::file_system
