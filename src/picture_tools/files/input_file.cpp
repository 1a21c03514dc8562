// Telling inputs apart, and the in-memory copy of streams.
#include "picture_tools/files/input_file.h"

#include "console/files/file_names.h"
#include "picture_tools/picture.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace picture_tools {

namespace fs = console::file_system;

namespace {

std::string descriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

[[noreturn]] void fail(const std::string& what, int code) {
    throw ToolError(what + ": " + std::strerror(code));
}

// Copies a stream into a memory file, looking for interrupts between
// reads; a stream that waits (a terminal, a slow pipe) waits in slices.
// The poll comes before each read, and a read follows only a poll that
// found data: standard input may be a blocking descriptor that other
// programs share, so it cannot be made non-blocking instead.
fs::Descriptor copyStream(int from, host::InterruptSource& interrupts) {
    fs::Descriptor copy(::memfd_create("zebo-input", MFD_CLOEXEC));
    if (!copy.valid()) {
        fail("cannot keep a copy of it", errno);
    }
    std::array<char, 65536> block{};
    std::size_t total = 0;
    for (;;) {
        if (interrupts.takeInterrupt() != host::Interrupt::none) {
            throw Interrupted{};
        }
        pollfd entry{from, POLLIN, 0};
        const int ready = ::poll(&entry, 1, fs::waitSlice_ms);
        if (ready == 0 || (ready < 0 && errno == EINTR)) {
            continue;
        }
        const ssize_t got = ::read(from, block.data(), block.size());
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            continue;
        }
        if (got < 0) {
            fail("cannot read", errno);
        }
        if (got == 0) {
            return copy;
        }
        total += static_cast<std::size_t>(got);
        if (total > spoolLimit) {
            throw ToolError("holds more than " + std::to_string(spoolLimit / (1024 * 1024)) +
                            " MiB, far more than any picture");
        }
        if (const int code =
                fs::writeAll(copy.get(), {block.data(), static_cast<std::size_t>(got)});
            code != 0) {
            fail("cannot keep a copy of it", code);
        }
    }
}

// Waits, in slices that an interrupt can end, until the file's shared lock
// is taken (or the file system keeps no locks).
void lockShared(int fd, host::InterruptSource& interrupts) {
    int wait_ms = 1;
    while (fs::tryLock(fd, fs::FileLock::shared) == fs::LockTry::busy) {
        fs::pause(wait_ms);
        wait_ms = std::min(wait_ms * 2, fs::waitSlice_ms);
        if (interrupts.takeInterrupt() != host::Interrupt::none) {
            throw Interrupted{};
        }
    }
}

// Reads the start of the open regular file (info its status, its offset
// 0) into held, in one read: a read that stops short of what was asked has
// met the end.
void readAhead(InputFile& input, const struct stat& info) {
    const std::size_t asked =
        static_cast<std::size_t>(std::min<std::uint64_t>(info.st_size, readAheadBytes)) + 1;
    input.held.resize(asked);
    ssize_t got = 0;
    do {
        got = ::read(input.opened.get(), input.held.data(), asked);
    } while (got < 0 && errno == EINTR);
    const std::size_t kept = got > 0 ? static_cast<std::size_t>(got) : 0;
    input.held.resize(kept);
    // All of it only when the read met the end after the whole size: a
    // file that grew, or a short read before the end, is read on.
    input.whole = got >= 0 && kept < asked && kept >= static_cast<std::size_t>(info.st_size);
}

// The kind of an open input from the bytes held.
void findKind(InputFile& input, const struct stat& info) {
    input.size = static_cast<std::uint64_t>(info.st_size);
    const std::size_t start = std::min(input.held.size(), kindBytes);
    const KindOfInput kind =
        kindOfInput(std::span<const std::uint8_t>(
                        reinterpret_cast<const std::uint8_t*>(input.held.data()), start),
                    input.size, input.name);
    input.kind = kind.kind;
    input.what = kind.what;
}

}  // namespace

std::string baseName(const std::string& name) {
    std::string base = console::lastPart(name);
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        base.erase(dot);
    }
    return base;
}

InputFile openInput(const std::string& name, host::InterruptSource& interrupts) {
    InputFile input;
    input.name = name;
    input.path = name;
    if (name == "-") {
        input.opened = copyStream(STDIN_FILENO, interrupts);
    } else {
        fs::Descriptor fd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat info {};
        if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || S_ISDIR(info.st_mode)) {
            input.openError = !fd.valid() ? errno : S_ISDIR(info.st_mode) ? EISDIR : errno;
            return input;
        }
        if (S_ISREG(info.st_mode)) {
            input.opened = std::move(fd);
            lockShared(input.opened.get(), interrupts);
            readAhead(input, info);
            findKind(input, info);
            return input;
        }
        input.opened = copyStream(fd.get(), interrupts);
    }
    input.path = descriptorPath(input.opened.get());
    struct stat info {};
    if (::lseek(input.opened.get(), 0, SEEK_SET) == 0 && ::fstat(input.opened.get(), &info) == 0) {
        readAhead(input, info);
        findKind(input, info);
    }
    return input;
}

std::string openFailure(const InputFile& input) {
    return std::string("cannot open it: ") + std::strerror(input.openError);
}

std::vector<std::uint8_t> inputBytes(const InputFile& input, std::size_t limit,
                                     host::InterruptSource& interrupts) {
    if (input.size > limit) {
        throw ToolError("holds more than " + std::to_string(limit / (1024 * 1024)) +
                        " MiB, far more than any picture");
    }
    std::vector<std::uint8_t> bytes(input.held.begin(), input.held.end());
    if (input.whole) {
        return bytes;
    }
    bytes.resize(std::max<std::size_t>(static_cast<std::size_t>(input.size), bytes.size()));
    std::size_t done = input.held.size();
    while (done < bytes.size()) {
        if (interrupts.takeInterrupt() != host::Interrupt::none) {
            throw Interrupted{};
        }
        const std::size_t wanted = std::min<std::size_t>(bytes.size() - done, 1 << 20);
        const ssize_t got =
            ::pread(input.opened.get(), bytes.data() + done, wanted, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            fail("cannot read", errno);
        }
        if (got == 0) {
            break;  // cut short meanwhile: what is there is read
        }
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace picture_tools
