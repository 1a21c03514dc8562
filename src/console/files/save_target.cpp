// Following a save's path link by link. Each step stands on a descriptor of
// the folder it is in, never on a path built up from the start, so the
// depth of the folders does not matter and a folder renamed meanwhile
// cannot send the save elsewhere.
#include "console/files/save_target.h"

#include "console/files/file_names.h"
#include "console/run/run_errors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

namespace console::file_system {

namespace {

// As many links in a row as the system itself follows before ELOOP.
constexpr int linkLimit = 40;

// A folder that may be searched but not listed still serves for the
// lookups and the files of a save (O_PATH); it is then not synced or
// looked through for stale temporaries.
int openFolder(int base, const std::string& path) {
    int fd = ::openat(base, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
        fd = ::openat(base, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    return fd;
}

std::optional<std::string> readLink(int folder, const std::string& name, off_t sizeHint) {
    std::vector<char> buffer(static_cast<std::size_t>(sizeHint > 0 ? sizeHint : 255) + 1);
    for (;;) {
        const ssize_t got = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
        if (got < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(got) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(got));
        }
        // The link grew since it was looked at.
        buffer.resize(buffer.size() * 2);
    }
}

// The system's own rule for links in shared sticky folders.
bool mayFollow(const struct stat& folder, const struct stat& link) {
    const mode_t shared = S_ISVTX | S_IWOTH;
    return (folder.st_mode & shared) != shared || link.st_uid == ::geteuid() ||
           link.st_uid == folder.st_uid;
}

}  // namespace

SaveTarget findSaveTarget(const std::string& path) {
    SaveTarget target;
    auto fail = [&](int number) {
        target.error = number;
        target.folder.reset();
        return std::move(target);
    };

    const int opened = openFolder(AT_FDCWD, parentDirectory(path));
    if (opened < 0) {
        return fail(openForWritingError(errno));
    }
    target.folder = Descriptor(opened);
    std::string name = lastPart(path);
    // A trailing "/" asks for a folder, which a save can never write.
    bool folderAsked = endsWithSlash(path);

    for (int links = 0;; ++links) {
        if (name.empty()) {
            name.push_back('/');
        }
        struct stat info {};
        if (::fstatat(target.folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            const int code = errno;
            if (code == ENOENT && !folderAsked) {
                target.name = std::move(name);
                return target;
            }
            return fail(openForWritingError(code));
        }
        if (S_ISLNK(info.st_mode)) {
            if (links == linkLimit) {
                return fail(openForWritingError(ELOOP));
            }
            struct stat folderInfo {};
            if (::fstat(target.folder.get(), &folderInfo) != 0) {
                return fail(openForWritingError(errno));
            }
            if (!mayFollow(folderInfo, info)) {
                return fail(error::pathFileAccessError);
            }
            std::optional<std::string> to = readLink(target.folder.get(), name, info.st_size);
            if (!to) {
                return fail(openForWritingError(errno));
            }
            if (to->empty()) {
                return fail(error::pathNotFound);
            }
            folderAsked = endsWithSlash(*to);
            const std::string parent = parentDirectory(*to);
            if (parent != ".") {
                const int base = to->front() == '/' ? AT_FDCWD : target.folder.get();
                const int next = openFolder(base, parent);
                if (next < 0) {
                    return fail(openForWritingError(errno));
                }
                target.folder = Descriptor(next);
            }
            name = lastPart(*to);
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            // It exists but cannot be written as a file: access refused.
            return fail(error::pathFileAccessError);
        }
        if (folderAsked) {
            return fail(error::pathNotFound);
        }
        target.name = std::move(name);
        target.exists = true;
        target.info = info;
        return target;
    }
}

}  // namespace console::file_system
