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

constexpr std::array<unsigned char, 8> pngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int waitSlice_ms = 100;

std::string descriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

[[noreturn]] void fail(const std::string& what, int code) {
    throw ToolError(what + ": " + std::strerror(code));
}

// Copies a stream into a memory file, looking for interrupts between
// reads; a stream that waits (a terminal, a slow pipe) waits in slices.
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
        const int ready = ::poll(&entry, 1, waitSlice_ms);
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
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(copy.get(), block.data() + done, got - done);
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put <= 0) {
                fail("cannot keep a copy of it", put == 0 ? ENOSPC : errno);
            }
            done += put;
        }
    }
}

InputKind kindOf(int fd, const std::string& name) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return InputKind::picture;
    }
    std::array<unsigned char, pngSignature.size()> start{};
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
        input.copy = copyStream(STDIN_FILENO, interrupts);
    } else {
        fs::Descriptor fd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd.valid()) {
            return input;
        }
        struct stat info {};
        if (::fstat(fd.get(), &info) != 0 || S_ISDIR(info.st_mode)) {
            return input;
        }
        if (S_ISREG(info.st_mode)) {
            input.kind = kindOf(fd.get(), name);
            return input;
        }
        input.copy = copyStream(fd.get(), interrupts);
    }
    input.path = descriptorPath(input.copy.get());
    input.kind = kindOf(input.copy.get(), name);
    return input;
}

}  // namespace picture_tools
