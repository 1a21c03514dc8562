// Whole outputs. A file goes through the file channel, exactly as the
// editor's save goes, so every output gets the same safe replace; standard
// output is written as it stands.
#include "picture_tools/files/output_file.h"

#include "console/files/file_channel.h"
#include "console/files/file_names.h"
#include "console/files/file_system.h"
#include "console/run/run_control.h"
#include "picture_tools/picture.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace picture_tools {

namespace fs = console::file_system;

namespace {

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

// A file through the file channel, as the editor's save writes it: the
// same safe replace (owner, group, mode and ACL kept, links written
// through, written in place whole where it cannot be replaced), and the
// same report texts when it fails.
void writeThroughChannel(const std::string& path, std::string_view bytes, bool durable,
                         host::InterruptSource& interrupts, fs::SaveFolders* saveFolders) {
    console::RunControl run(interrupts);
    console::FileChannel channel(run);
    channel.setDurable(durable);
    channel.useSaveFolders(saveFolders);
    try {
        channel.writeWholeFile(path, bytes);
    } catch (const console::RunEnd& end) {
        throw ToolError(failureOnly(end).message);
    }
}

}  // namespace

// Standard output may be a blocking descriptor that other programs share,
// so it is never made non-blocking: a write goes only after a poll found
// room, and never more than that room.
void writeAll(int fd, std::string_view bytes, host::InterruptSource& interrupts) {
    fs::SigpipeBlock pipeGuard;
    while (!bytes.empty()) {
        checkInterrupts(interrupts);
        pollfd entry{fd, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, fs::waitSlice_ms);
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
                 host::InterruptSource& interrupts, fs::SaveFolders* saveFolders) {
    if (path == standardStream) {
        writeAll(STDOUT_FILENO, bytes, interrupts);
        return;
    }
    // A file is written at once: the look for an interrupt that went with
    // reading the input is the picture's one look, and a save that the
    // channel has begun ends whole or leaves no trace.
    writeThroughChannel(path, bytes, durable, interrupts, saveFolders);
}

void syncOutputs(const std::string& directory) {
    fs::Descriptor folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) {
        fail("cannot sync the outputs", errno);
    }
    if (::syncfs(folder.get()) != 0) {
        fail("cannot sync the outputs", errno);
    }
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
