// Channel 1: opening a picture file by its typed name, the 512-byte
// transfer buffer, numbers out in print form and back in item by item, and
// the failures of all of it as run-time errors.
//
// Saving goes to a hidden new file beside the target, which replaces the
// target only when closeFile has written, flushed and synced everything; a
// save that fails or is broken off removes its new file and leaves the old
// one as it was. Pipes and devices cannot be replaced and are written in
// place. So is a writable file in a directory where nothing new may be
// created; it is cut only when the first block goes out, so a save broken
// off before that still leaves it whole. A symbolic link as the target is
// written through: the file it points to is replaced and the link stays.
//
// Reading and writing a pipe or a device never blocks for good: the
// descriptor is non-blocking and every wait lasts one slice, after which a
// break request is looked for. The same look follows every block read, so
// a file that never ends (/dev/zero) can be broken off too.
#include "console/files/file_channel.h"

#include "console/files/file_names.h"
#include "console/files/file_system.h"
#include "console/files/item_scanner.h"
#include "console/numbers/number_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace console {

namespace fs = file_system;

namespace {

constexpr std::size_t transferSize = 512;
// The least magnitude that rounds to infinity as a 32-bit float: halfway
// between the largest float and the next power of two, where ties go to the
// even neighbour, infinity.
constexpr double floatOverflowBound = 0x1.ffffffp+127;
// What is left of a device's buffer at the end may take this long to go out.
constexpr int endWriteBudget_ms = 2000;

enum class Way { closed, reading, replacing, inPlace };

bool endsWithSlash(const std::string& path) {
    return !path.empty() && path.back() == '/';
}

bool isDirectory(const std::string& path, int& code) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        code = errno;
        return false;
    }
    code = S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    return code == 0;
}

// The error for a name that does not exist: a missing directory on its path
// is 76; otherwise the file itself is missing.
int missingError(const std::string& path, int fileMissing) {
    int code = 0;
    if (endsWithSlash(path) || !isDirectory(parentDirectory(path), code)) {
        return code == EACCES ? error::pathFileAccessError : error::pathNotFound;
    }
    return fileMissing;
}

void syncDirectory(const std::string& directory) {
    fs::Descriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) {
        (void)::fsync(fd.get());
    }
}

}  // namespace

struct FileChannel::Impl final : BlockSource {
    explicit Impl(RunControl& run) : run(run) {}

    RunControl& run;
    Way way = Way::closed;
    fs::Descriptor fd;
    bool pollable = false;    // a pipe or device: non-blocking, waits in slices
    bool cutPending = false;  // in place, regular: the old content still there
    bool durable = true;      // replacing: sync the new file and its directory
    std::string target;       // replacing: the file that the new one replaces
    std::string temporary;    // replacing: the new file
    std::array<std::uint8_t, transferSize> buffer{};
    std::size_t count = 0;
    ItemScanner scanner;
    ItemText item;

    std::span<const std::uint8_t> readBlock() override;
    void openForReading(const std::string& path);
    void openForWriting(const std::string& path);
    void openInPlace(const std::string& path);
    void startReplacing(fs::NewFile created, const std::string& replaced);
    void append(std::string_view bytes);
    void flush();
    void finishReplacing();
    // Closes without raising; a replacing save leaves no new file behind.
    void abandon() noexcept;
    void writeRestAtEnd() noexcept;
    [[noreturn]] void failWrite(int number);
};

std::span<const std::uint8_t> FileChannel::Impl::readBlock() {
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
        int code = errno;
        if (got < 0 && (code == EAGAIN || code == EWOULDBLOCK)) {
            fs::waitReadable(fd.get());
        } else if (got < 0 && code != EINTR) {
            run.fatalError(fs::readError(code));
        }
        run.checkInterrupt();
        if (got >= 0) {
            return {buffer.data(), static_cast<std::size_t>(got)};
        }
    }
}

void FileChannel::Impl::openForReading(const std::string& path) {
    fs::Descriptor opened(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!opened.valid()) {
        int code = errno;
        run.fatalError(code == ENOENT ? missingError(path, error::fileNotFound)
                                      : fs::openForReadingError(code));
    }
    struct stat info {};
    if (::fstat(opened.get(), &info) != 0) {
        run.fatalError(fs::readError(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        // It exists but cannot be read as a file: access refused.
        run.fatalError(error::pathFileAccessError);
    }
    pollable = !S_ISREG(info.st_mode);
    if (!pollable) {
        int flags = ::fcntl(opened.get(), F_GETFL);
        if (flags >= 0) {
            (void)::fcntl(opened.get(), F_SETFL, flags & ~O_NONBLOCK);
        }
    }
    fd = std::move(opened);
    way = Way::reading;
}

void FileChannel::Impl::openInPlace(const std::string& path) {
    // No O_TRUNC: a device has no length to cut, and a pipe must not wait
    // for a reader (no reader is ENXIO, "Device unavailable").
    fs::Descriptor opened(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!opened.valid()) {
        run.fatalError(fs::openForWritingError(errno));
    }
    fd = std::move(opened);
    pollable = true;
    way = Way::inPlace;
}

void FileChannel::Impl::openForWriting(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        int code = errno;
        if (code != ENOENT) {
            run.fatalError(fs::openForWritingError(code));
        }
        if (int missing = missingError(path, 0); missing != 0) {
            run.fatalError(missing);
        }
        // A new file: the umask decides its permissions, as for any file. A
        // link that points nowhere is replaced by the new file.
        fs::NewFile created = fs::createBeside(parentDirectory(path), 0666);
        if (!created.descriptor.valid()) {
            run.fatalError(fs::openForWritingError(created.errorCode));
        }
        startReplacing(std::move(created), path);
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        run.fatalError(error::pathFileAccessError);
    }
    if (!S_ISREG(info.st_mode)) {
        openInPlace(path);
        return;
    }
    // The target must be writable itself, not only its directory: a
    // read-only file stays refused although a rename could replace it.
    fs::Descriptor existing(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (!existing.valid()) {
        run.fatalError(fs::openForWritingError(errno));
    }
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    std::string realPath = real ? std::string(real.get()) : path;

    fs::NewFile created = fs::createBeside(parentDirectory(realPath), 0600);
    if (!created.descriptor.valid()) {
        int code = created.errorCode;
        if (code == EACCES || code == EPERM) {
            // The file may be written but nothing may be created beside it:
            // write it in place, cut only when the first bytes go out.
            fd = std::move(existing);
            pollable = false;
            cutPending = true;
            way = Way::inPlace;
            return;
        }
        // The file exists; what stops a new one is a full disk.
        run.fatalError(code == ENOSPC || code == EDQUOT ? error::diskFull
                                                        : fs::openForWritingError(code));
    }
    // Best effort: the owner and group of the old file, then its permission
    // bits (a change of owner may clear some of them).
    if (info.st_uid != ::geteuid() || info.st_gid != ::getegid()) {
        if (::fchown(created.descriptor.get(), info.st_uid, info.st_gid) != 0) {
            // Kept as far as the user may: the new file stays the user's.
        }
    }
    (void)::fchmod(created.descriptor.get(), info.st_mode & 0777);
    startReplacing(std::move(created), realPath);
}

void FileChannel::Impl::startReplacing(fs::NewFile created, const std::string& replaced) {
    fd = std::move(created.descriptor);
    temporary = std::move(created.path);
    target = replaced;
    pollable = false;
    way = Way::replacing;
}

void FileChannel::Impl::abandon() noexcept {
    fd.reset();
    if (way == Way::replacing && !temporary.empty()) {
        (void)::unlink(temporary.c_str());
    }
    temporary.clear();
    target.clear();
    count = 0;
    cutPending = false;
    scanner.reset();
    way = Way::closed;
}

void FileChannel::Impl::failWrite(int number) {
    // The channel is closed before the error is raised; a replacing save
    // leaves the old file as it was.
    abandon();
    run.fatalError(number);
}

void FileChannel::Impl::flush() {
    if (cutPending) {
        if (::ftruncate(fd.get(), 0) != 0) {
            failWrite(fs::writeError(errno));
        }
        cutPending = false;
    }
    std::size_t done = 0;
    std::optional<fs::SigpipeBlock> pipeGuard;
    if (pollable) {
        pipeGuard.emplace();
    }
    while (done < count) {
        ssize_t put = ::write(fd.get(), buffer.data() + done, count - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        int code = put == 0 ? ENOSPC : errno;
        if (code == EINTR) {
            continue;
        }
        if (pollable && (code == EAGAIN || code == EWOULDBLOCK)) {
            // Keep only what has not gone out, in case the break below ends
            // the run and the end sequence writes the rest.
            std::memmove(buffer.data(), buffer.data() + done, count - done);
            count -= done;
            done = 0;
            fs::waitWritable(fd.get());
            run.checkInterrupt();
            continue;
        }
        failWrite(fs::writeError(code));
    }
    count = 0;
}

void FileChannel::Impl::append(std::string_view bytes) {
    while (!bytes.empty()) {
        std::size_t room = buffer.size() - count;
        std::size_t taken = std::min(room, bytes.size());
        std::memcpy(buffer.data() + count, bytes.data(), taken);
        count += taken;
        bytes.remove_prefix(taken);
        if (count == buffer.size()) {
            flush();
        }
    }
}

void FileChannel::Impl::finishReplacing() {
    flush();
    if (durable && ::fsync(fd.get()) != 0 && errno != EINVAL) {
        failWrite(fs::writeError(errno));
    }
    if (int code = fd.reset(); code != 0) {
        failWrite(fs::writeError(code));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        failWrite(fs::replaceError(errno));
    }
    if (durable) {
        syncDirectory(parentDirectory(target));
    }
    temporary.clear();
    target.clear();
    way = Way::closed;
}

void FileChannel::Impl::writeRestAtEnd() noexcept {
    fs::SigpipeBlock pipeGuard;
    std::size_t done = 0;
    int waited_ms = 0;
    while (done < count && waited_ms < endWriteBudget_ms) {
        ssize_t put = ::write(fd.get(), buffer.data() + done, count - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
        } else if (put < 0 && errno == EINTR) {
            continue;
        } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            fs::waitWritable(fd.get());
            waited_ms += fs::waitSlice_ms;
        } else {
            break;
        }
    }
    count = 0;
}

FileChannel::FileChannel(RunControl& run) : run_(run), impl_(new Impl(run)) {}

FileChannel::~FileChannel() {
    closeAtEnd();
    delete impl_;
}

bool FileChannel::isOpen() const {
    return impl_->way != Way::closed;
}

void FileChannel::openFile(std::string_view name, FileMode mode) {
    HostPath host = hostPathFromName(name);
    if (host.error != 0) {
        run_.fatalError(host.error);
    }
    openHostPath(host.path, mode);
}

void FileChannel::openHostPath(const std::string& path, FileMode mode) {
    if (path.empty()) {
        run_.fatalError(error::badFileNameOrNumber);
    }
    if (isOpen()) {
        // Channel 1 is taken: a bad file number.
        run_.fatalError(error::badFileNameOrNumber);
    }
    impl_->count = 0;
    impl_->scanner.reset();
    if (mode == FileMode::reading) {
        impl_->openForReading(path);
    } else {
        impl_->openForWriting(path);
    }
}

void FileChannel::setDurable(bool durable) {
    impl_->durable = durable;
}

void FileChannel::writeText(std::string_view text) {
    if (impl_->way != Way::replacing && impl_->way != Way::inPlace) {
        run_.fatalError(error::badFileNameOrNumber);
    }
    impl_->append(text);
}

void FileChannel::writeNumber(float value, bool lineEnd) {
    NumberText text = formatNumber(value);
    text.chars[text.length++] = ' ';
    if (lineEnd) {
        text.chars[text.length++] = '\r';
        text.chars[text.length++] = '\n';
    }
    writeText(text.view());
}

float FileChannel::readNumber() {
    if (impl_->way != Way::reading) {
        run_.fatalError(error::badFileNameOrNumber);
    }
    if (!impl_->scanner.scanItem(*impl_, impl_->item)) {
        run_.fatalError(error::inputPastEndOfFile);
    }
    ParsedNumber parsed = parseNumber(impl_->item.view());
    if (parsed.error != 0) {
        run_.fatalError(parsed.error);
    }
    if (!std::isfinite(parsed.value) || std::fabs(parsed.value) >= floatOverflowBound) {
        run_.fatalError(error::overflow);
    }
    // In range, so the conversion rounds to the nearest float, ties to even.
    return static_cast<float>(parsed.value);
}

void FileChannel::closeFile() {
    switch (impl_->way) {
    case Way::closed:
        return;
    case Way::reading:
        impl_->abandon();
        return;
    case Way::inPlace: {
        impl_->flush();
        int code = impl_->fd.reset();
        impl_->abandon();
        if (code != 0) {
            run_.fatalError(fs::writeError(code));
        }
        return;
    }
    case Way::replacing:
        impl_->finishReplacing();
        return;
    }
}

void FileChannel::closeAtEnd() noexcept {
    // A file written in place keeps what was written, as a device does; one
    // that nothing reached yet keeps its old content.
    if (impl_->way == Way::inPlace && !impl_->cutPending) {
        impl_->writeRestAtEnd();
    }
    impl_->abandon();
}

}  // namespace console
