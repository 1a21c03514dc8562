// New files that appear whole, and the clean-up of what dead runs left.
//
// The unnamed way needs O_TMPFILE from the file system and /proc to link
// the file by its descriptor; where either is missing the file is made under
// a hidden name instead. Either way the lock is taken before the file has
// a temporary name, except for the moment between creating a hidden name
// and locking it; a clean-up that removes a file in that moment costs the
// save nothing but its temporary name (the save then fails to rename and
// writes in place). An unnamed file that goes straight to its own name is
// never under a temporary one, and needs no lock unless its maker wants
// one.
#include "console/files/new_file.h"

#include "console/files/save_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>
#include <string_view>

namespace console::file_system {

namespace {

constexpr std::string_view temporaryPrefix = ".zebo-";
constexpr std::string_view temporarySuffix = ".tmp";
constexpr std::size_t temporaryDigits = 16;
// Attempts at a name before giving up; each one collides only when another
// file took the very same random name.
constexpr int nameAttempts = 64;
// Where a file system keeps no locks, a temporary this old cannot belong to
// a save that still runs.
constexpr std::time_t lockFreeStaleAge_s = 24 * 60 * 60;

std::uint64_t randomBits(int attempt) {
    std::uint64_t bits = 0;
    try {
        std::random_device device;
        bits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (...) {
        // No random source: time and process id still make a clash unlikely,
        // and O_EXCL makes one harmless.
    }
    bits ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    bits ^= static_cast<std::uint64_t>(::getpid()) << 40;
    bits += static_cast<std::uint64_t>(attempt) * 0x9E3779B97F4A7C15ULL;
    return bits;
}

std::string hexTag(int attempt) {
    char tag[20];
    std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(randomBits(attempt)));
    return tag;
}

std::string temporaryName(int attempt) {
    return std::string(temporaryPrefix) + hexTag(attempt) + std::string(temporarySuffix);
}

std::string descriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

void lock(int fd) {
    // Best effort: without locks the clean-up goes by age alone.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
}

// Is this a name that NewFile gives its temporary files?
bool isTemporaryName(const std::string& name) {
    if (name.size() != temporaryPrefix.size() + temporaryDigits + temporarySuffix.size() ||
        !name.starts_with(temporaryPrefix) || !name.ends_with(temporarySuffix)) {
        return false;
    }
    for (std::size_t i = temporaryPrefix.size(); i < temporaryPrefix.size() + temporaryDigits;
         ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string randomTag() {
    return hexTag(0);
}

NewFile::NewFile(NewFile&& other) noexcept
    : descriptor_(std::move(other.descriptor_)),
      folder_(std::move(other.folder_)),
      locked_(other.locked_),
      temporaryName_(std::move(other.temporaryName_)) {
    other.temporaryName_.clear();
}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
    if (this != &other) {
        discard();
        descriptor_ = std::move(other.descriptor_);
        folder_ = std::move(other.folder_);
        locked_ = other.locked_;
        temporaryName_ = std::move(other.temporaryName_);
        other.temporaryName_.clear();
    }
    return *this;
}

NewFile NewFile::create(int folder, mode_t mode, int& errorCode) {
    auto copy = std::make_shared<Descriptor>(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!copy->valid()) {
        errorCode = errno;
        return {};
    }
    return create(std::move(copy), {mode, mode, true, std::nullopt}, errorCode);
}

NewFile NewFile::create(SharedFolder folder, const Way& way, int& errorCode) {
    NewFile file;
    file.folder_ = std::move(folder);
    const int at = file.folder_->get();
#ifdef O_TMPFILE
    if (way.unnamedFilesLink ? *way.unnamedFilesLink : procDescriptorsLink()) {
        const int fd = ::openat(at, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, way.unnamedMode);
        if (fd >= 0) {
            file.descriptor_ = Descriptor(fd);
            if (way.lockAtOnce) {
                file.lockOnce();
            }
            errorCode = 0;
            return file;
        }
        // Any refusal here (no O_TMPFILE on this file system, or no right
        // to create anything) is asked again the named way, whose answer
        // counts.
    }
#endif
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        std::string name = temporaryName(attempt);
        const int fd = ::openat(at, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, way.mode);
        if (fd >= 0) {
            file.descriptor_ = Descriptor(fd);
            file.temporaryName_ = std::move(name);
            file.lockOnce();
            errorCode = 0;
            return file;
        }
        errorCode = errno;
        if (errorCode != EEXIST && errorCode != EINTR) {
            break;
        }
    }
    file.folder_.reset();
    return file;
}

void NewFile::lockOnce() {
    if (!locked_) {
        lock(descriptor_.get());
        locked_ = true;
    }
}

int NewFile::linkUnnamed(int folder, const std::string& name) {
    const std::string self = descriptorPath(descriptor_.get());
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return 0;
    }
    return errno;
}

int NewFile::linkAs(int folder, const std::string& name) {
    if (temporaryName_.empty()) {
        return linkUnnamed(folder, name);
    }
    if (const int code = renameWithoutReplacing(folder_->get(), temporaryName_, folder, name);
        code != 0) {
        return code;
    }
    temporaryName_.clear();
    return 0;
}

int NewFile::replace(int folder, const std::string& name) {
    if (temporaryName_.empty()) {
        // Linking never replaces, so the file gets a temporary name first;
        // a kill between this link and the rename leaves that name behind,
        // unlocked, for the next save in the folder to remove.
        lockOnce();
        int code = EEXIST;
        for (int attempt = 0; attempt < nameAttempts && code == EEXIST; ++attempt) {
            std::string temporary = temporaryName(attempt);
            code = linkUnnamed(folder_->get(), temporary);
            if (code == 0) {
                temporaryName_ = std::move(temporary);
            }
        }
        if (code != 0) {
            return code;
        }
        if (::renameat(folder_->get(), temporaryName_.c_str(), folder, name.c_str()) != 0) {
            code = errno;
            (void)::unlinkat(folder_->get(), temporaryName_.c_str(), 0);
            temporaryName_.clear();
            return code;
        }
    } else if (::renameat(folder_->get(), temporaryName_.c_str(), folder, name.c_str()) != 0) {
        return errno;
    }
    temporaryName_.clear();
    return 0;
}

int NewFile::close() {
    folder_.reset();
    return descriptor_.reset();
}

void NewFile::discard() noexcept {
    if (!temporaryName_.empty() && folder_ && folder_->valid()) {
        (void)::unlinkat(folder_->get(), temporaryName_.c_str(), 0);
    }
    temporaryName_.clear();
    descriptor_.reset();
    folder_.reset();
}

void removeStaleTemporaries(int folder) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) {
        return;  // a folder that cannot be read is not looked through
    }
    DIR* entries = ::fdopendir(listing);
    if (entries == nullptr) {
        ::close(listing);
        return;
    }
    const uid_t self = ::geteuid();
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (!isTemporaryName(name)) {
            continue;
        }
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode)) {
            continue;
        }
        // A save over another user's file leaves its temporary already
        // theirs: such a one goes too, but only when its lock shows that no
        // save holds it, never by its age alone.
        bool stale = info.st_uid == self && now - info.st_mtime > lockFreeStaleAge_s;
        // A temporary whose permission bits already are the target's may
        // open only one way.
        int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            fd = ::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
        }
        if (fd >= 0) {
            struct stat opened {};
            if (::fstat(fd, &opened) == 0 && sameFile(opened, info)) {
                if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                    stale = true;  // no running save holds it
                } else if (errno == EWOULDBLOCK) {
                    stale = false;
                }
            } else {
                stale = false;
            }
        }
        struct stat still {};
        if (stale && ::fstatat(folder, name.c_str(), &still, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(still, info)) {
            (void)::unlinkat(folder, name.c_str(), 0);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    ::closedir(entries);
}

}  // namespace console::file_system
