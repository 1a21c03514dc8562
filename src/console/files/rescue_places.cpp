// The places of rescued pictures, and the test that a place is fit to hold
// them. Every check is made on the opened folder, and every file of a
// place is reached through that descriptor, so what was checked is what
// is used.
#include "console/files/rescue_places.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace console {

namespace fs = file_system;

namespace {

constexpr const char* stateFolder = "/.local/state/zebo";

// The folder without the slashes that end it ("/" is the root folder, to
// which "/zebo" is added).
std::string withoutEndingSlashes(std::string folder) {
    while (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

// The variable's value when it is an absolute path: a relative one is no
// value at all, as the XDG rules say.
std::optional<std::string> absolutePath(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return std::nullopt;
    }
    return withoutEndingSlashes(value);
}

// The home folder without its ending slashes (so "" for "/"), or nothing.
std::optional<std::string> homeFromPasswordDatabase() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return std::nullopt;
    }
    return withoutEndingSlashes(found->pw_dir);
}

std::string currentFolder() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace

StoreFolder rescueFolder() {
    if (const std::optional<std::string> state = absolutePath("XDG_STATE_HOME")) {
        return {*state + "/zebo", {}};
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return {withoutEndingSlashes(home) + stateFolder, {}};
    }
    const std::optional<std::string> passwordHome = homeFromPasswordDatabase();
    if (!passwordHome) {
        return {{},
                "neither XDG_STATE_HOME nor HOME is set, and the password database gives no "
                "home folder for user " +
                    std::to_string(::geteuid())};
    }
    return {*passwordHome + stateFolder, {}};
}

std::vector<RescuePlace> rescuePlaces() {
    std::vector<RescuePlace> places;
    auto add = [&places](std::string path, bool made) {
        if (path.empty()) {
            return;
        }
        for (const RescuePlace& place : places) {
            if (place.path == path) {
                return;
            }
        }
        places.push_back({std::move(path), made});
    };
    add(rescueFolder().path, true);
    if (const std::optional<std::string> home = homeFromPasswordDatabase()) {
        add(*home + stateFolder, true);
    }
    if (const std::optional<std::string> runtime = absolutePath("XDG_RUNTIME_DIR")) {
        add(*runtime + "/zebo", true);
    }
    add(absolutePath("TMPDIR").value_or("/tmp") + "/zebo-" + std::to_string(::geteuid()), true);
    add(currentFolder(), false);
    return places;
}

std::string makeRescueFolder(const std::string& path) {
    // Each missing part is made private: the state folders hold the user's
    // own data, not other users'.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return "cannot make " + part + ": " + std::strerror(errno);
        }
        if (slash == std::string::npos) {
            return {};
        }
    }
}

OpenedPlace openRescuePlace(const RescuePlace& place, bool make) {
    OpenedPlace opened;
    if (make && place.madeWhenMissing) {
        opened.problem = makeRescueFolder(place.path);
        if (!opened.problem.empty()) {
            return opened;
        }
    }
    fs::Descriptor folder(::open(place.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (!folder.valid() || ::fstat(folder.get(), &info) != 0) {
        opened.problem = place.path + ": " + std::strerror(errno);
    } else if (info.st_uid != ::geteuid()) {
        opened.problem = place.path + " belongs to another user";
    } else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        opened.problem = "other users may write to " + place.path;
    } else {
        opened.folder = std::move(folder);
    }
    return opened;
}

bool isOwnFile(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

}  // namespace console
