// Telling inputs apart, and the in-memory copy of streams.
#include "picture_tools/input_file.h"

#include "console/files/file_names.h"
#include "picture_tools/picture.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace picture_tools {

namespace fs = console::file_system;

namespace {

// Decides whether an input is a PNG, raw bytes or a picture file, and gives a path to read it by.
// openInput opens the name, and kindOf judges a regular file by its first bytes, its size and its
// extension. Standard input, and whatever else is not a regular file, first goes through
// copyStream, and the path then leads to the copy in memory. That path works only while the
// returned InputFile keeps its descriptor open.
constexpr std::array<unsigned char, 8> pngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Opening this path gives a new file description that starts at offset 0, so a reader sees the
// copy from its first byte although copyStream left its own offset at the end.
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
        // On a non-blocking stream another reader can take the data between the poll and the read;
        // the loop then polls again.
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
        // Checked before the block is stored, so the copy never grows past the limit; exactly 64
        // MiB still passes.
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

// The kind of an open regular file, info being its status.
InputKind kindOf(int fd, const struct stat& info, const std::string& name) {
    std::array<unsigned char, pngSignature.size()> start{};
    // The content is asked before the name, so a PNG named x.raw is a PNG. A file shorter than the
    // signature gives a short count and is not one.
    const ssize_t got = ::pread(fd, start.data(), start.size(), 0);
    if (got == static_cast<ssize_t>(start.size()) && start == pngSignature) {
        return InputKind::png;
    }
    if (static_cast<std::size_t>(info.st_size) == rawSize &&
        (hasExtension(name, ".raw") || hasExtension(name, ".bin"))) {
        return InputKind::raw;
    }
    return InputKind::picture;
}

}  // namespace

bool hasExtension(const std::string& name, std::string_view extension) {
    if (name.size() < extension.size()) {
        return false;
    }
    const std::string_view tail(name.data() + name.size() - extension.size(), extension.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        // Only the name's letters are lowered, so the extension must be passed in lower case.
        const char lower = (tail[i] >= 'A' && tail[i] <= 'Z') ? char(tail[i] - 'A' + 'a') : tail[i];
        if (lower != extension[i]) {
            return false;
        }
    }
    return true;
}

std::string baseName(const std::string& name) {
    std::string base = console::lastPart(name);
    const std::size_t dot = base.rfind('.');
    // A dot at the very start is kept: ".png" stays ".png", while "a.tar.gz" gives "a.tar".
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
        // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, a wait in which no
        // interrupt would be looked for.
        fs::Descriptor fd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat info {};
        if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || S_ISDIR(info.st_mode)) {
            return input;
        }
        if (S_ISREG(info.st_mode)) {
            input.kind = kindOf(fd.get(), info, name);
            input.opened = std::move(fd);
            return input;
        }
        input.opened = copyStream(fd.get(), interrupts);
    }
    input.path = descriptorPath(input.opened.get());
    // This is the size of the finished copy, so a pipe named x.raw that delivered 400 bytes counts
    // as raw.
    struct stat info {};
    if (::fstat(input.opened.get(), &info) == 0) {
        input.kind = kindOf(input.opened.get(), info, name);
    }
    return input;
}

}  // namespace picture_tools
