// Following a save's path link by link. Each step stands on a descriptor of
// the folder it is in, never on a path built up from the start, so the
// depth of the folders does not matter and a folder renamed meanwhile
// cannot send the save elsewhere.
#include "console/files/save_target.h"

#include "console/files/file_names.h"
#include "console/files/save_folders.h"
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
// looked through for stale temporaries. A link is never opened here: the
// walk below decides on each one itself.
int openFolder(int base, const char* name) {
    const int noLinks = O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(base, name, O_RDONLY | noLinks);
    if (fd < 0 && errno == EACCES) {
        fd = ::openat(base, name, O_PATH | noLinks);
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

// The system follows links in a sticky folder that anyone may write only
// when they are the user's own or the folder owner's (protected_symlinks).
// A save keeps that rule in every folder that others may write, sticky or
// not: a link planted there by someone else could send the save over any
// file the user may write.
bool mayFollow(const struct stat& folder, const struct stat& link) {
    const bool othersMayWrite = (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return !othersMayWrite || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// A folder reached by a walk, or the run-time error that stopped it.
struct FolderWalk {
    SharedFolder folder;
    int error = 0;
};

// The link named in the folder, read once it may be followed.
struct LinkText {
    std::string text;
    int error = 0;
};

LinkText followLink(int folder, const std::string& name, const struct stat& link, int& linksLeft) {
    if (linksLeft-- == 0) {
        return {{}, openForWritingError(ELOOP)};
    }
    struct stat folderInfo {};
    if (::fstat(folder, &folderInfo) != 0) {
        return {{}, openForWritingError(errno)};
    }
    if (!mayFollow(folderInfo, link)) {
        return {{}, error::pathFileAccessError};
    }
    std::optional<std::string> to = readLink(folder, name, link.st_size);
    if (!to) {
        return {{}, openForWritingError(errno)};
    }
    if (to->empty()) {
        return {{}, error::pathNotFound};
    }
    return {std::move(*to), 0};
}

// Where a link's text starts from: the root for an absolute one, else the
// folder that holds the link.
SharedFolder shared(int fd) {
    return std::make_shared<const Descriptor>(fd);
}

FolderWalk startOf(const std::string& path, SharedFolder here) {
    if (path.empty() || path.front() != '/') {
        return {std::move(here), 0};
    }
    const int root = openFolder(AT_FDCWD, "/");
    if (root < 0) {
        return {{}, openForWritingError(errno)};
    }
    return {shared(root), 0};
}

// Walks from the folder down the path, one part at a time, each link by
// the rule above; ".." is the parent of the folder reached, as the system
// takes it.
FolderWalk walkFolders(SharedFolder from, const std::string& path, int& linksLeft) {
    FolderWalk walk = startOf(path, std::move(from));
    std::size_t start = 0;
    while (walk.error == 0 && start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        const int next = openFolder(walk.folder->get(), part.c_str());
        if (next >= 0) {
            walk.folder = shared(next);
            continue;
        }
        // Refused: a link (which a folder opened without following links
        // cannot be), or what the refusal says.
        const int refused = errno;
        struct stat info {};
        if ((refused != ELOOP && refused != ENOTDIR) ||
            ::fstatat(walk.folder->get(), part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(info.st_mode)) {
            return {{}, openForWritingError(refused)};
        }
        LinkText to = followLink(walk.folder->get(), part, info, linksLeft);
        if (to.error != 0) {
            return {{}, to.error};
        }
        walk = walkFolders(std::move(walk.folder), to.text, linksLeft);
    }
    return walk;
}

}  // namespace

SaveTarget findSaveTarget(const std::string& path, SaveFolders* folders) {
    SaveTarget target;
    auto fail = [&](int number) {
        target.error = number;
        target.folder.reset();
        return std::move(target);
    };

    // The folder part, walked from the current folder, or as a batch
    // walked it before.
    const std::string folderPath = parentDirectory(path);
    std::optional<SaveFolders::Walk> known;
    if (folders != nullptr) {
        known = folders->walkTo(folderPath);
    }
    if (!known) {
        SaveFolders::Walk walked;
        walked.linksLeft = linkLimit;
        const int here = openFolder(AT_FDCWD, ".");
        if (here < 0) {
            walked.error = openForWritingError(errno);
        } else {
            FolderWalk walk = walkFolders(shared(here), folderPath, walked.linksLeft);
            walked.folder = std::move(walk.folder);
            walked.error = walk.error;
        }
        if (folders != nullptr) {
            folders->rememberWalk(folderPath, walked);
        }
        known = std::move(walked);
    }
    if (known->error != 0) {
        return fail(known->error);
    }
    int linksLeft = known->linksLeft;
    target.folder = std::move(known->folder);
    std::string name = lastPart(path);
    // A trailing "/" asks for a folder, which a save can never write.
    bool folderAsked = endsWithSlash(path);

    for (;;) {
        if (name.empty()) {
            name.push_back('/');
        }
        struct stat info {};
        if (::fstatat(target.folder->get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            const int code = errno;
            if (code == ENOENT && !folderAsked) {
                target.name = std::move(name);
                return target;
            }
            return fail(openForWritingError(code));
        }
        if (S_ISLNK(info.st_mode)) {
            LinkText to = followLink(target.folder->get(), name, info, linksLeft);
            if (to.error != 0) {
                return fail(to.error);
            }
            folderAsked = endsWithSlash(to.text);
            FolderWalk walk =
                walkFolders(std::move(target.folder), parentDirectory(to.text), linksLeft);
            if (walk.error != 0) {
                return fail(walk.error);
            }
            target.folder = std::move(walk.folder);
            name = lastPart(to.text);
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
