// Whole outputs. The file is made under a hidden name in the target's own
// directory (so that the rename never crosses file systems), written,
// closed and renamed over the target; any failure on the way removes it.
#include "picture_tools/output_file.h"

#include "console/files/file_names.h"
#include "console/files/file_system.h"
#include "picture_tools/picture.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace picture_tools {

namespace fs = console::file_system;

namespace {

// How long one wait on a full pipe lasts before the interrupts are looked
// at again.
constexpr int waitSlice_ms = 100;
// The most that one write to a pipe takes: a pipe that polls writable has
// at least this much room, so the write never blocks.
constexpr std::size_t pipeChunk = 4096;

[[noreturn]] void fail(const std::string& what, int code) {
    throw ToolError(what + ": " + std::strerror(code));
}

void checkInterrupts(host::InterruptSource& interrupts) {
    if (interrupts.takeInterrupt() != host::Interrupt::none) {
        throw Interrupted{};
    }
}

// A new file that removes itself unless it was put in place.
class NewFile {
public:
    explicit NewFile(fs::NewFile created) : file_(std::move(created)) {}
    ~NewFile() {
        if (!file_.path.empty()) {
            file_.descriptor.reset();
            (void)::unlink(file_.path.c_str());
        }
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int fd() const { return file_.descriptor.get(); }
    int errorCode() const { return file_.errorCode; }
    int close() { return file_.descriptor.reset(); }
    const std::string& path() const { return file_.path; }
    void placed() { file_.path.clear(); }

private:
    fs::NewFile file_;
};

void writeRegular(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            fail("cannot write", put == 0 ? ENOSPC : errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

void syncDirectory(const std::string& directory) {
    fs::Descriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) {
        (void)::fsync(fd.get());
    }
}

void replaceFile(const std::string& target, const struct stat* old, std::string_view bytes,
                 bool durable) {
    NewFile created(fs::createBeside(console::parentDirectory(target), old ? 0600 : 0666));
    if (created.fd() < 0) {
        fail("cannot create a file in its directory", created.errorCode());
    }
    if (old != nullptr) {
        // Best effort, as a save does: the owner and group of the old file,
        // then its permission bits.
        if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) {
            if (::fchown(created.fd(), old->st_uid, old->st_gid) != 0) {
                // Kept as far as the user may: the new file stays the user's.
            }
        }
        (void)::fchmod(created.fd(), old->st_mode & 0777);
    }
    writeRegular(created.fd(), bytes);
    if (durable && ::fsync(created.fd()) != 0 && errno != EINVAL) {
        fail("cannot write", errno);
    }
    if (const int code = created.close(); code != 0) {
        fail("cannot write", code);
    }
    if (::rename(created.path().c_str(), target.c_str()) != 0) {
        fail("cannot replace it", errno);
    }
    created.placed();
    if (durable) {
        syncDirectory(console::parentDirectory(target));
    }
}

void writeInPlace(const std::string& path, std::string_view bytes,
                  host::InterruptSource& interrupts) {
    // Non-blocking, so that a pipe without a reader is an error (ENXIO)
    // instead of a wait that nothing ends.
    fs::Descriptor fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        fail("cannot open it for writing", errno);
    }
    writeAll(fd.get(), bytes, interrupts);
    if (const int code = fd.reset(); code != 0) {
        fail("cannot write", code);
    }
}

}  // namespace

void writeAll(int fd, std::string_view bytes, host::InterruptSource& interrupts) {
    fs::SigpipeBlock pipeGuard;
    while (!bytes.empty()) {
        checkInterrupts(interrupts);
        pollfd entry{fd, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, waitSlice_ms);
        if (ready == 0 || (ready < 0 && errno == EINTR)) {
            continue;
        }
        const ssize_t put = ::write(fd, bytes.data(), std::min(bytes.size(), pipeChunk));
        if (put < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            continue;
        }
        if (put <= 0) {
            fail("cannot write", put == 0 ? ENOSPC : errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

void writeOutput(const std::string& path, std::string_view bytes, bool durable,
                 host::InterruptSource& interrupts) {
    checkInterrupts(interrupts);
    if (path == standardStream) {
        writeAll(STDOUT_FILENO, bytes, interrupts);
        return;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            fail("cannot write", errno);
        }
        replaceFile(path, nullptr, bytes, durable);
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        fail("cannot write", EISDIR);
    }
    if (!S_ISREG(info.st_mode)) {
        writeInPlace(path, bytes, interrupts);
        return;
    }
    // A file that may not be written stays refused, although its directory
    // would let a rename replace it.
    if (fs::Descriptor probe(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
        !probe.valid()) {
        fail("cannot write", errno);
    }
    // Through a link: the file it points to is replaced and the link stays.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    replaceFile(real ? std::string(real.get()) : path, &info, bytes, durable);
}

std::string FileIdentities::of(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return "file " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    }
    auto resolved = [](const std::string& name) {
        std::error_code ignored;
        return std::filesystem::weakly_canonical(std::filesystem::absolute(name), ignored)
            .lexically_normal()
            .string();
    };
    const std::string last = console::lastPart(path);
    if (last.empty() || last == "." || last == "..") {
        return "path " + resolved(path);
    }
    const std::string parent = console::parentDirectory(path);
    auto found = directories_.find(parent);
    if (found == directories_.end()) {
        found = directories_.emplace(parent, resolved(parent)).first;
    }
    return "path " + found->second + "/" + last;
}

}  // namespace picture_tools
