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
    if (!held.valid()) {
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
    struct stat opened {};
    struct stat named {};
    return ::fstat(held.get(), &opened) == 0 &&
           ::fstatat(folder, lockName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           fs::sameFile(opened, named);
}

void recover(int folder, const std::string& folderPath, const std::string& stem,
             std::vector<std::string>& said) {
    const std::string copyName = stem + std::string(copySuffix);
    struct stat info {};
    if (::fstatat(folder, copyName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode)) {
        return;
    }
    // Named by the time of the copy, when the picture was last seen.
    std::string name;
    const int code =
        placeRescue(info.st_mtime, processOf(stem), Departure::recovered, {}, name,
                    [&](const std::string& tried) {
                        return fs::renameWithoutReplacing(folder, copyName, folder, tried);
                    });
    if (code == 0) {
        said.push_back(
            "zebo: the unsaved picture of a run that was killed or crashed was "
            "recovered into " +
            folderPath + "/" + name);
    }
}

}  // namespace

bool RecoveryCopy::startRun() {
    const StoreFolder where = rescueFolder();
    if (where.path.empty() || !makeRescueFolder(where.path).empty()) {
        return false;
    }
    folder_ = fs::Descriptor(::open(where.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder_.valid()) {
        return false;
    }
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

bool RecoveryCopy::write(std::string_view contents) {
    if (!lock_.valid() && !startRun()) {
        return false;
    }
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
    const StoreFolder where = rescueFolder();
    if (where.path.empty()) {
        return said;
    }
    const fs::Descriptor folder(::open(where.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) {
        return said;  // no store yet: nothing was ever left
    }
    // A copy killed between being named and put in place leaves its
    // temporary name.
    fs::removeStaleTemporaries(folder.get());
    std::vector<std::string> copies;
    std::vector<std::string> locks;
    {
        const int listing = ::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
        if (entries == nullptr) {
            if (listing >= 0) {
                ::close(listing);
            }
            return said;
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
    for (const std::string& stem : locks) {
        fs::Descriptor held;
        const std::string lockName = stem + std::string(lockSuffix);
        if (lockIsFree(folder.get(), lockName, stem, held)) {
            recover(folder.get(), where.path, stem, said);
            (void)::unlinkat(folder.get(), lockName.c_str(), 0);
        }
    }
    for (const std::string& stem : copies) {
        struct stat lock {};
        const std::string lockName = stem + std::string(lockSuffix);
        if (::fstatat(folder.get(), lockName.c_str(), &lock, AT_SYMLINK_NOFOLLOW) != 0 &&
            errno == ENOENT) {
            recover(folder.get(), where.path, stem, said);
        }
    }
    if (!said.empty()) {
        pruneRescued(where.path);
    }
    return said;
}

}  // namespace console
