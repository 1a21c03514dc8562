// Channel 1: opening a picture file by its typed name, the 512-byte
// transfer buffer, numbers out in print form and back in item by item, and
// the failures of all of it as run-time errors.
//
// A save never cuts the old file. It normally goes to a new file in the
// target's folder (unnamed until complete, where the file system allows),
// given the old file's owner, group, permission bits and ACL, and put in
// the target's place only when closeFile has written and synced
// everything; a save that fails or is broken off leaves no trace. Where
// the file cannot be replaced that way (nothing may be created in its
// folder, another user owns it, it has more than one name, its attributes
// cannot all be given to a new file, or the rename is refused, as over a
// file mounted in place), the save holds the whole file in memory and
// writes it over the old content at closeFile in one write; until then the
// old file is untouched. A symbolic link is written through, also one that
// points nowhere yet (but not another user's link in a folder that others
// may write). Pipes and devices are written as the data comes, in blocks,
// as the channel always wrote.
//
// A save in place holds the file's exclusive lock (flock) for its write,
// and an open holds it shared while it reads: two saves in place on one
// file go one after the other, and an open never reads one half done. A
// program that reads without the lock may still see the new bytes over the
// old ones (the new picture, then the old tail until the cut).
//
// Reading and writing a pipe or a device never blocks for good: the
// descriptor is non-blocking and every wait lasts one slice, after which a
// break request is looked for. The same look follows every block read, so
// a file that never ends (/dev/zero) can be broken off too, and every wait
// for a lock and every write, cut or sync asked again after a signal
// interrupted it, so that neither a lock held for ever nor a storm of
// signals can hold the program; a call interrupted every time is given up
// after a few tries, a failed save.
#include "console/files/file_channel.h"

#include "console/files/channel_images.h"
#include "console/files/file_acl.h"
#include "console/files/file_attributes.h"
#include "console/files/file_names.h"
#include "console/files/file_system.h"
#include "console/files/item_scanner.h"
#include "console/files/new_file.h"
#include "console/files/save_folders.h"
#include "console/files/save_target.h"
#include "console/numbers/number_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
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

enum class Way {
    closed,
    reading,
    replacing,     // blocks into a new file that takes the target's place
    wholeInPlace,  // held in memory, written over the old file at the end
    streaming,     // a pipe or device, written as the blocks fill
};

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
// is 76; otherwise the file itself is missing (53).
int missingError(const std::string& path) {
    int code = 0;
    if (endsWithSlash(path) || !isDirectory(parentDirectory(path), code)) {
        return code == EACCES ? error::pathFileAccessError : error::pathNotFound;
    }
    return error::fileNotFound;
}

// Refusals of a new file that leave the old one writable in place.
bool refusesNewFiles(int code) {
    return code == EACCES || code == EPERM || code == EROFS;
}

}  // namespace

NumberText fileItem(float value, bool lineEnd) noexcept {
    NumberText text = formatNumber(value);
    text.chars[text.length++] = ' ';
    if (lineEnd) {
        text.chars[text.length++] = '\r';
        text.chars[text.length++] = '\n';
    }
    return text;
}

struct FileChannel::Impl final : BlockSource {
    explicit Impl(RunControl& run) : run(run) {}

    RunControl& run;
    Way way = Way::closed;
    fs::Descriptor fd;              // reading, streaming: the file or device
    bool pollable = false;          // a pipe or device: non-blocking, waits in slices
    fs::Descriptor existing;        // replacing, wholeInPlace: the old file
    struct stat existingInfo {};    // its status
    bool existingReadable = false;  // opened for reading too
    // writeWholeFile: a new file over an old one is made only once its
    // bytes are known
    bool wholeFile = false;
    fs::NewFile replacement;             // replacing: the new file
    fs::SharedFolder folder;             // replacing: the target's folder
    fs::SaveFolders* folders = nullptr;  // a batch's lookups, when it shares them
    std::string name;                    // replacing: the target's name in it
    std::string held;        // wholeInPlace, replacing an old file: all that was written
    bool syncWanted = true;  // sync the data before it takes the old file's place
    std::array<std::uint8_t, transferSize> buffer{};
    std::size_t count = 0;
    ItemScanner scanner;
    ItemText item;

    ChannelImages images;
    // Reading a file with an image's name: its bytes, read to be decoded,
    // and as much of them as the item reader has had when it is text.
    std::string spooled;
    std::size_t spooledServed = 0;
    bool spooledWhole = false;  // spooled is all the file holds

    std::span<const std::uint8_t> readBlock() override;
    std::span<const std::uint8_t> readFromFile();
    // fileSize: the size of a regular file, -1 for a pipe or device.
    void readAsImage(const std::string& path, off_t fileSize);
    void writeImage();
    // Waits, in slices that a break can end, until the lock is the file's.
    void lock(int file, fs::FileLock kind);
    // Between two tries of a write, cut or sync that a signal interrupted.
    fs::BetweenTries lookForInterrupts() {
        return [this] { run.checkInterruptAfterWait(); };
    }
    void openForReading(const std::string& path);
    void openHeld(std::string bytes, bool whole, fs::Descriptor rest, const std::string& name);
    fs::NewFile::Way newFileWay(mode_t mode, mode_t unnamedMode) {
        fs::NewFile::Way way{mode, unnamedMode, false, std::nullopt};
        if (folders != nullptr) {
            way.unnamedFilesLink = folders->unnamedFilesLink();
        }
        return way;
    }
    void openForWriting(const std::string& path);
    void openStreaming(const fs::SaveTarget& target);
    // Replacing the target: the new file is made by then, or by
    // makeReplacement.
    void startReplacing(fs::SaveTarget& target);
    // Replacing an existing file (existing, existingInfo): the new file
    // that will take its place, or the way in place.
    void makeReplacement();
    // A whole file to be written over an existing one that may hold it
    // already: true when it does, and the old file was kept and closed.
    bool keepIfHolding(std::string_view bytes);
    void startWholeInPlace();
    void append(std::string_view bytes);
    void flush();
    void finishReplacing();
    void finishWholeInPlace();
    // Closes without raising; a save that has not finished leaves the old
    // file as it was and no new file behind.
    void abandon() noexcept;
    void writeRestAtEnd() noexcept;
    [[noreturn]] void failWrite(int number);
};

std::span<const std::uint8_t> FileChannel::Impl::readBlock() {
    if (spooledServed < spooled.size()) {
        // What was read ahead is there in memory: one block, one look for
        // a break.
        const std::span<const std::uint8_t> held(
            reinterpret_cast<const std::uint8_t*>(spooled.data()) + spooledServed,
            spooled.size() - spooledServed);
        spooledServed = spooled.size();
        run.checkInterrupt();
        return held;
    }
    if (spooledWhole) {
        return {};
    }
    return readFromFile();
}

std::span<const std::uint8_t> FileChannel::Impl::readFromFile() {
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
        int code = errno;
        if (got < 0 && (code == EAGAIN || code == EWOULDBLOCK)) {
            fs::waitReadable(fd.get());
            run.checkInterruptAfterWait();
            continue;
        }
        if (got < 0 && code != EINTR) {
            run.fatalError(fs::readError(code));
        }
        run.checkInterrupt();
        if (got >= 0) {
            return {buffer.data(), static_cast<std::size_t>(got)};
        }
    }
}

void FileChannel::Impl::lock(int file, fs::FileLock kind) {
    // A lock that another program holds gives no sign when it goes, so it
    // is asked for again after waits that grow to one slice.
    int wait_ms = 1;
    while (fs::tryLock(file, kind) == fs::LockTry::busy) {
        fs::pause(wait_ms);
        wait_ms = std::min(wait_ms * 2, fs::waitSlice_ms);
        run.checkInterruptAfterWait();
    }
}

void FileChannel::Impl::openForReading(const std::string& path) {
    fs::Descriptor opened(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!opened.valid()) {
        int code = errno;
        run.fatalError(code == ENOENT ? missingError(path) : fs::openForReadingError(code));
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
        // Held to the end of the open, so that a save in place (which
        // takes it exclusive) is never read half done.
        lock(opened.get(), fs::FileLock::shared);
    }
    fd = std::move(opened);
    way = Way::reading;
    if (images.namesImage(path)) {
        readAsImage(path, pollable ? -1 : info.st_size);
    }
}

void FileChannel::Impl::openHeld(std::string bytes, bool whole, fs::Descriptor rest,
                                 const std::string& name) {
    fd = std::move(rest);
    pollable = false;
    spooled = std::move(bytes);
    spooledServed = 0;
    spooledWhole = whole || !fd.valid();
    way = Way::reading;
    if (!name.empty() && images.namesImage(name)) {
        // The rest, if any, is read on after the bytes held.
        readAsImage(name, -1);
    }
}

void FileChannel::Impl::readAsImage(const std::string& path, off_t fileSize) {
    // Only the whole file tells an image from picture text. A regular file
    // of an image's size is read in one read, one byte more than its size
    // to see that it ends there.
    if (fileSize >= 0 && static_cast<std::uint64_t>(fileSize) <= largestImageBytes) {
        const std::size_t asked = static_cast<std::size_t>(fileSize) + 1;
        spooled.resize(asked);
        ssize_t got = 0;
        do {
            got = ::read(fd.get(), spooled.data(), asked);
        } while (got < 0 && errno == EINTR);
        if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            run.fatalError(fs::readError(errno));
        }
        spooled.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        spooledWhole = got >= fileSize && static_cast<std::size_t>(got) < asked;
        run.checkInterrupt();
    }
    // Otherwise, and for a file that grew meanwhile, it is read as the item
    // reader reads, so that a file that never ends can be broken off; one
    // too large for an image goes on as text from where this stopped.
    while (!spooledWhole && spooled.size() <= largestImageBytes) {
        const std::span<const std::uint8_t> block = readFromFile();
        if (block.empty()) {
            spooledWhole = true;
            break;
        }
        spooled.append(reinterpret_cast<const char*>(block.data()), block.size());
    }
    if (!spooledWhole) {
        return;
    }
    images.decode(run, path,
                  {reinterpret_cast<const std::uint8_t*>(spooled.data()), spooled.size()});
    if (images.givesCells()) {
        spooled.clear();
    }
}

void FileChannel::Impl::openStreaming(const fs::SaveTarget& target) {
    // No O_TRUNC: a device has no length to cut, and a pipe must not wait
    // for a reader (no reader is ENXIO, "Device unavailable").
    fs::Descriptor opened(::openat(target.folder->get(), target.name.c_str(),
                                   O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!opened.valid()) {
        run.fatalError(fs::openForWritingError(errno));
    }
    fd = std::move(opened);
    pollable = true;
    way = Way::streaming;
}

void FileChannel::Impl::openForWriting(const std::string& path) {
    fs::SaveTarget target = fs::findSaveTarget(path, folders);
    if (target.error != 0) {
        run.fatalError(target.error);
    }
    if (images.namesImage(path)) {
        // Unreadable, the old file is replaced as if it were no image.
        images.startWriting(
            path, target.exists && S_ISREG(target.info.st_mode)
                      ? fs::Descriptor(::openat(target.folder->get(), target.name.c_str(),
                                                O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC))
                      : fs::Descriptor());
    }
    if (target.exists && !S_ISREG(target.info.st_mode)) {
        openStreaming(target);
        return;
    }
    // A batch of many files skips the look through the folder, which would
    // cost it a walk of the whole folder for every file; the next save of
    // its own there does it.
    if (syncWanted) {
        fs::removeStaleTemporaries(target.folder->get());
    }
    int code = 0;
    if (!target.exists) {
        // A new file: the umask (or the folder's default ACL) decides its
        // permissions, as for any file.
        fs::NewFile created = fs::NewFile::create(target.folder, newFileWay(0666, 0666), code);
        if (!created.valid()) {
            run.fatalError(fs::openForWritingError(code));
        }
        replacement = std::move(created);
        startReplacing(target);
        return;
    }
    // The target must be writable itself, not only its folder: a read-only
    // file stays refused although a rename could replace it. This
    // descriptor is also where a save in place goes; a whole file written
    // at once reads it too, to see whether it holds that already.
    const int openFlags = O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
    existingReadable = false;
    if (wholeFile) {
        existing =
            fs::Descriptor(::openat(target.folder->get(), target.name.c_str(), O_RDWR | openFlags));
        existingReadable = existing.valid();
    }
    if (!existing.valid()) {
        existing = fs::Descriptor(
            ::openat(target.folder->get(), target.name.c_str(), O_WRONLY | openFlags));
    }
    if (!existing.valid()) {
        run.fatalError(fs::openForWritingError(errno));
    }
    bool mountRoot = false;
    if (!fs::fileStatus(existing.get(), existingInfo, mountRoot)) {
        run.fatalError(fs::openForWritingError(errno));
    }
    if (existingInfo.st_nlink > 1 || mountRoot) {
        // A new file would take only this one of the file's names, or could
        // not be renamed over a file mounted in place.
        startWholeInPlace();
        return;
    }
    startReplacing(target);
    if (!wholeFile) {
        makeReplacement();
    }
}

void FileChannel::Impl::makeReplacement() {
    // Private until it has the old file's attributes; unnamed, nobody can
    // open it before it has its name, so it is made as the old file is and
    // needs nothing more where owner and group come out the same.
    int code = 0;
    fs::NewFile created =
        fs::NewFile::create(folder, newFileWay(0600, existingInfo.st_mode & 07777), code);
    if (!created.valid()) {
        if (refusesNewFiles(code)) {
            startWholeInPlace();
            return;
        }
        // The file exists; what stops a new one is a full disk.
        failWrite(code == ENOSPC || code == EDQUOT ? error::diskFull
                                                   : fs::openForWritingError(code));
    }
    const bool folderGivesAcl =
        folders != nullptr ? folders->givesAcl(folder) : fs::folderGivesAcl(folder->get());
    if (!fs::takeOverAttributes(existing.get(), existingInfo, created.get(), folderGivesAcl)) {
        created.discard();
        startWholeInPlace();
        return;
    }
    replacement = std::move(created);
}

bool FileChannel::Impl::keepIfHolding(std::string_view bytes) {
    if (!existingReadable || existingInfo.st_size != static_cast<off_t>(bytes.size())) {
        return false;
    }
    // One byte more than expected, to see that the file has not grown.
    std::string old(bytes.size() + 1, '\0');
    ssize_t got = 0;
    int attempt = 0;
    do {
        got = ::pread(existing.get(), old.data(), old.size(), 0);
    } while (got < 0 && errno == EINTR && ++attempt < fs::interruptedAttempts);
    if (got != static_cast<ssize_t>(bytes.size()) ||
        std::string_view(old).substr(0, bytes.size()) != bytes) {
        return false;
    }
    // The file is what the save would make of it: it stays, written now.
    if (::futimens(existing.get(), nullptr) != 0) {
        return false;
    }
    if (syncWanted) {
        if (const int code = fs::syncFile(existing.get(), lookForInterrupts()); code != 0) {
            failWrite(fs::writeError(code));
        }
    }
    abandon();
    return true;
}

void FileChannel::Impl::startReplacing(fs::SaveTarget& target) {
    folder = std::move(target.folder);
    name = std::move(target.name);
    held.clear();
    pollable = false;
    way = Way::replacing;
}

void FileChannel::Impl::startWholeInPlace() {
    held.clear();
    pollable = false;
    way = Way::wholeInPlace;
}

void FileChannel::Impl::abandon() noexcept {
    fd.reset();
    existing.reset();
    replacement.discard();
    folder.reset();
    name.clear();
    held.clear();
    count = 0;
    scanner.reset();
    spooled.clear();
    spooledServed = 0;
    spooledWhole = false;
    images.reset();
    way = Way::closed;
}

void FileChannel::Impl::writeImage() {
    if (way == Way::wholeInPlace) {
        // The old file's style is read under the lock that the write holds.
        lock(existing.get(), fs::FileLock::exclusive);
    }
    std::optional<std::string> bytes = images.imageBytes(run);
    if (!bytes) {
        failWrite(error::outOfMemory);
    }
    images.reset();
    append(*bytes);
}

void FileChannel::Impl::failWrite(int number) {
    // The channel is closed before the error is raised; the old file is as
    // it was.
    abandon();
    run.fatalError(number);
}

void FileChannel::Impl::flush() {
    const int out = way == Way::replacing ? replacement.get() : fd.get();
    std::size_t done = 0;
    std::optional<fs::SigpipeBlock> pipeGuard;
    if (pollable) {
        pipeGuard.emplace();
    }
    int interrupted = 0;
    while (done < count) {
        ssize_t put = ::write(out, buffer.data() + done, count - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            interrupted = 0;
            continue;
        }
        int code = put == 0 ? ENOSPC : errno;
        const bool retried = code == EINTR && ++interrupted < fs::interruptedAttempts;
        const bool waits = pollable && (code == EAGAIN || code == EWOULDBLOCK);
        if (retried || waits) {
            // Keep only what has not gone out, in case the break below ends
            // the run and the end sequence writes the rest.
            std::memmove(buffer.data(), buffer.data() + done, count - done);
            count -= done;
            done = 0;
            if (waits) {
                fs::waitWritable(out);
            }
            // An interruption may stand for a break or the session's end:
            // acted on before the write is asked again.
            run.checkInterruptAfterWait();
            continue;
        }
        failWrite(fs::writeError(code));
    }
    count = 0;
}

void FileChannel::Impl::append(std::string_view bytes) {
    if (way == Way::wholeInPlace) {
        held += bytes;
        return;
    }
    if (way == Way::replacing && existing.valid()) {
        held += bytes;  // in case the old file refuses to be replaced
    }
    if (way == Way::replacing && bytes.size() >= buffer.size()) {
        // A whole file at once (a picture tool's output): written as it
        // is, in one write, after what the buffer holds.
        flush();
        if (const int code = fs::writeAll(replacement.get(), bytes, lookForInterrupts());
            code != 0) {
            failWrite(fs::writeError(code));
        }
        return;
    }
    while (!bytes.empty()) {
        std::size_t room = buffer.size() - count;
        std::size_t taken = std::min(room, bytes.size());
        std::memcpy(buffer.data() + count, bytes.data(), taken);
        count += taken;
        bytes.remove_prefix(taken);
        if (count == buffer.size()) {
            // The new file fills block by block, so a full disk stops the
            // save where it always did.
            flush();
        }
    }
}

void FileChannel::Impl::finishReplacing() {
    flush();
    if (syncWanted) {
        if (const int code = fs::syncFile(replacement.get(), lookForInterrupts()); code != 0) {
            failWrite(fs::writeError(code));
        }
    }
    if (!existing.valid()) {
        int code = replacement.linkAs(folder->get(), name);
        if (code == EEXIST) {
            // Another program made the file meanwhile; the save replaces it.
            code = replacement.replace(folder->get(), name);
        }
        if (code != 0) {
            failWrite(fs::replaceError(code));
        }
    } else if (replacement.replace(folder->get(), name) != 0) {
        // Refused (a file mounted in place is busy, a sticky folder keeps
        // another user's file): the file is written in place, whole.
        replacement.discard();
        finishWholeInPlace();
        return;
    }
    (void)replacement.close();
    if (syncWanted) {
        (void)fs::syncFile(folder->get());
    }
    abandon();
}

void FileChannel::Impl::finishWholeInPlace() {
    // Two saves in place on one file go one after the other, so the file
    // never holds a mix of both.
    lock(existing.get(), fs::FileLock::exclusive);
    int code = fs::writeWholeInPlace(existing.get(), held, lookForInterrupts());
    if (code == 0) {
        code = existing.reset();
    }
    if (code != 0) {
        failWrite(fs::writeError(code));
    }
    abandon();
}

void FileChannel::Impl::writeRestAtEnd() noexcept {
    fs::SigpipeBlock pipeGuard;
    std::size_t done = 0;
    int waited_ms = 0;
    int interrupted = 0;
    while (done < count && waited_ms < endWriteBudget_ms) {
        ssize_t put = ::write(fd.get(), buffer.data() + done, count - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
        } else if (put < 0 && errno == EINTR) {
            if (++interrupted == fs::interruptedAttempts) {
                break;
            }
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

void FileChannel::openHeldInput(std::string bytes, bool whole, file_system::Descriptor rest,
                                const std::string& imageName) {
    if (isOpen()) {
        run_.fatalError(error::badFileNameOrNumber);
    }
    impl_->count = 0;
    impl_->scanner.reset();
    impl_->openHeld(std::move(bytes), whole, std::move(rest), imageName);
}

void FileChannel::useSaveFolders(file_system::SaveFolders* folders) {
    impl_->folders = folders;
}

void FileChannel::writeWholeFile(const std::string& path, std::string_view bytes) {
    impl_->wholeFile = true;
    try {
        openHostPath(path, FileMode::writing);
    } catch (...) {
        impl_->wholeFile = false;
        throw;
    }
    impl_->wholeFile = false;
    if (impl_->way == Way::replacing && !impl_->replacement.valid()) {
        if (impl_->keepIfHolding(bytes)) {
            return;
        }
        impl_->makeReplacement();
    }
    writeText(bytes);
    closeFile();
}

void FileChannel::setDurable(bool durable) {
    impl_->syncWanted = durable;
}

void FileChannel::setBareLineFeedEndsLine(bool ends) {
    impl_->scanner.setBareLineFeedEndsLine(ends);
}

void FileChannel::useImageFormats(const ImageFormats* formats) {
    impl_->images.use(formats);
}

void FileChannel::setDiagnostics(std::function<void(std::string_view)> say) {
    impl_->images.setDiagnostics(std::move(say));
}

bool FileChannel::readsImage() const {
    return impl_->way == Way::reading && impl_->images.givesCells();
}

void FileChannel::writeText(std::string_view text) {
    if (impl_->way == Way::closed || impl_->way == Way::reading) {
        run_.fatalError(error::badFileNameOrNumber);
    }
    if (impl_->images.takesNumbers()) {
        return;  // an image holds the numbers alone; the commas have no place in it
    }
    impl_->append(text);
}

void FileChannel::writeNumber(float value, bool lineEnd) {
    if (impl_->images.takesNumbers()) {
        impl_->images.take(value);
        return;
    }
    writeText(fileItem(value, lineEnd).view());
}

float FileChannel::readNumber() {
    if (impl_->way != Way::reading) {
        run_.fatalError(error::badFileNameOrNumber);
    }
    if (impl_->images.givesCells()) {
        return impl_->images.nextCell(run_);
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
    if (impl_->images.takesNumbers()) {
        impl_->writeImage();
    }
    switch (impl_->way) {
    case Way::closed:
        return;
    case Way::reading:
        impl_->abandon();
        return;
    case Way::streaming: {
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
    case Way::wholeInPlace:
        impl_->finishWholeInPlace();
        return;
    }
}

void FileChannel::closeAtEnd() noexcept {
    // A device keeps what was written, and gets the rest of the buffer; a
    // file is left as it was before the save.
    if (impl_->way == Way::streaming) {
        impl_->writeRestAtEnd();
    }
    impl_->abandon();
}

}  // namespace console
