// Recovery copies and their locks in the rescue store.
//
// A run makes its lock file before its first copy and removes its copy
// before its lock, and the lock file appears already locked (it is made as
// a new file, locked, then named), so a copy whose lock is free or gone
// always belongs to a program that is no longer running.
#include "console/files/recovery_copy.h"

#include "console/files/rescue_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace console {

namespace fs = file_system;

namespace {

constexpr std::string_view copyPrefix = "recovery-";
constexpr std::string_view copySuffix = ".txt";
constexpr std::string_view lockSuffix = ".lock";

bool hasParts(std::string_view name, std::string_view suffix) {
    return name.size() > copyPrefix.size() + suffix.size() && name.starts_with(copyPrefix) &&
           name.ends_with(suffix);
}

std::string stemOf(std::string_view name, std::string_view suffix) {
    return std::string(name.substr(0, name.size() - suffix.size()));
}

// The process number in recovery-<pid>-<tag>; 0 when there is none.
long processOf(const std::string& stem) {
    return std::strtol(stem.c_str() + copyPrefix.size(), nullptr, 10);
}

// Is the program that holds this lock file gone? Where the file system
// keeps no locks, the process number is all there is to go by.
bool lockIsFree(int folder, const std::string& lockName, const std::string& stem,
                fs::Descriptor& held) {
    held = fs::Descriptor(::openat(folder, lockName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    if (!held.valid() || ::fstat(held.get(), &opened) != 0 || !isOwnFile(opened)) {
        return false;
    }
    if (::flock(held.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return false;
        }
        const long process = processOf(stem);
        if (process <= 0 || ::kill(static_cast<pid_t>(process), 0) == 0 || errno != ESRCH) {
            return false;
        }
    }
    // Still the file that was locked, not one made since under that name.
    struct stat named {};
    return ::fstatat(folder, lockName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           fs::sameFile(opened, named);
}

void recover(int folder, const std::string& folderPath, const std::string& stem,
             std::vector<std::string>& said, std::vector<std::string>& made) {
    const std::string copyName = stem + std::string(copySuffix);
    struct stat info {};
    if (::fstatat(folder, copyName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !isOwnFile(info)) {
        return;
    }
    // Named by the time of the copy, when the picture was last seen.
    std::string name;
    const int code =
        placeRescue(folder, info.st_mtime, processOf(stem), Departure::recovered, {}, name,
                    [&](const std::string& tried) {
                        return fs::renameWithoutReplacing(folder, copyName, folder, tried);
                    });
    if (code == 0) {
        said.push_back(
            "zebo: the unsaved picture of a run that was killed or crashed was "
            "recovered into " +
            folderPath + "/" + name);
        made.push_back(name);
    }
}

// Turns the copies of dead runs in one place into rescue files.
void recoverIn(int folder, const std::string& folderPath, std::vector<std::string>& said) {
    // A copy killed between being named and put in place leaves its
    // temporary name.
    fs::removeStaleTemporaries(folder);
    std::vector<std::string> copies;
    std::vector<std::string> locks;
    {
        const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
        if (entries == nullptr) {
            if (listing >= 0) {
                ::close(listing);
            }
            return;
        }
        while (const dirent* entry = ::readdir(entries)) {
            const std::string name = entry->d_name;
            if (hasParts(name, copySuffix)) {
                copies.push_back(stemOf(name, copySuffix));
            } else if (hasParts(name, lockSuffix)) {
                locks.push_back(stemOf(name, lockSuffix));
            }
        }
        ::closedir(entries);
    }
    std::vector<std::string> made;
    for (const std::string& stem : locks) {
        fs::Descriptor held;
        const std::string lockName = stem + std::string(lockSuffix);
        if (lockIsFree(folder, lockName, stem, held)) {
            recover(folder, folderPath, stem, said, made);
            (void)::unlinkat(folder, lockName.c_str(), 0);
        }
    }
    for (const std::string& stem : copies) {
        struct stat lock {};
        const std::string lockName = stem + std::string(lockSuffix);
        if (::fstatat(folder, lockName.c_str(), &lock, AT_SYMLINK_NOFOLLOW) != 0 &&
            errno == ENOENT) {
            recover(folder, folderPath, stem, said, made);
        }
    }
    if (!made.empty()) {
        // What was just recovered stays, however old its last copy.
        pruneRescued(folder, made);
    }
}

}  // namespace

bool RecoveryCopy::startIn(const RescuePlace& place) {
    OpenedPlace opened = openRescuePlace(place, true);
    if (!opened.folder.valid()) {
        return false;
    }
    folder_ = std::move(opened.folder);
    stem_ =
        std::string(copyPrefix) + std::to_string(::getpid()) + "-" + fs::randomTag().substr(0, 8);
    int code = 0;
    lock_ = fs::NewFile::create(folder_.get(), 0600, code);
    if (!lock_.valid() || lock_.linkAs(folder_.get(), stem_ + std::string(lockSuffix)) != 0) {
        lock_.discard();
        folder_.reset();
        return false;
    }
    return true;
}

bool RecoveryCopy::writeHere(std::string_view contents) {
    int code = 0;
    fs::NewFile copy = fs::NewFile::create(folder_.get(), 0600, code);
    if (!copy.valid() || ::fchmod(copy.get(), 0600) != 0 ||
        fs::writeAll(copy.get(), contents) != 0 || fs::syncFile(copy.get()) != 0 ||
        copy.replace(folder_.get(), stem_ + std::string(copySuffix)) != 0) {
        return false;
    }
    (void)copy.close();
    exists_ = true;
    return true;
}

bool RecoveryCopy::write(std::string_view contents) {
    if (lock_.valid() && writeHere(contents)) {
        return true;
    }
    // This place cannot take the copy (a full disk), or none was taken yet:
    // the places after it, in order. The copy here, older but a picture
    // all the same, goes only once the new one stands elsewhere.
    if (places_.empty()) {
        places_ = rescuePlaces();
    }
    RecoveryCopy here;
    here.folder_ = std::move(folder_);
    here.lock_ = std::move(lock_);
    here.stem_ = std::move(stem_);
    here.exists_ = exists_;
    exists_ = false;
    const std::size_t first = here.lock_.valid() ? place_ + 1 : 0;
    for (std::size_t i = first; i < places_.size(); ++i) {
        if (startIn(places_[i])) {
            if (writeHere(contents)) {
                place_ = i;
                here.end();
                return true;
            }
            end();
        }
    }
    folder_ = std::move(here.folder_);
    lock_ = std::move(here.lock_);
    stem_ = std::move(here.stem_);
    exists_ = here.exists_;
    return false;
}

void RecoveryCopy::remove() {
    if (exists_ && folder_.valid()) {
        (void)::unlinkat(folder_.get(), (stem_ + std::string(copySuffix)).c_str(), 0);
    }
    exists_ = false;
}

void RecoveryCopy::end() {
    remove();
    if (lock_.valid()) {
        (void)::unlinkat(folder_.get(), (stem_ + std::string(lockSuffix)).c_str(), 0);
        lock_.discard();
    }
    folder_.reset();
}

std::vector<std::string> recoverLeftovers() {
    std::vector<std::string> said;
    std::vector<struct stat> seen;
    for (const RescuePlace& place : rescuePlaces()) {
        // Nothing is made: where there is no folder, nothing was ever left.
        const OpenedPlace opened = openRescuePlace(place, false);
        struct stat folder {};
        if (!opened.folder.valid() || ::fstat(opened.folder.get(), &folder) != 0 ||
            std::any_of(seen.begin(), seen.end(),
                        [&](const struct stat& other) { return fs::sameFile(other, folder); })) {
            continue;
        }
        seen.push_back(folder);
        recoverIn(opened.folder.get(), place.path, said);
    }
    return said;
}

}  // namespace console
