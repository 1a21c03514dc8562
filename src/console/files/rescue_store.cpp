// Rescue files are written with O_EXCL under a name of their own, so a
// rescue never overwrites anything, not even an earlier rescue.
#include "console/files/rescue_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace console {

namespace {

std::string rescueDirectory() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        return std::string(state) + "/zebo";
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        return {};
    }
    return std::string(home) + "/.local/state/zebo";
}

// Creates the directory and its missing parents, private to the user.
bool makeDirectories(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

bool writeAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return ::fsync(fd) == 0;
}

}  // namespace

RescueResult storeRescue(std::string_view contents) {
    const std::string directory = rescueDirectory();
    if (directory.empty() || !makeDirectories(directory)) {
        return {std::nullopt,
                "zebo: the unsaved picture could not be kept: no place for rescue files"};
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = directory + "/picture-" + stamp;
        if (attempt > 0) {
            // Appended piece by piece: GCC 12 warns falsely (-Wrestrict)
            // about "-" + std::to_string(...) in optimised builds.
            path += '-';
            path += std::to_string(attempt);
        }
        path += ".txt";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            break;
        }
        const bool ok = writeAll(fd, contents);
        ::close(fd);
        if (!ok) {
            ::unlink(path.c_str());
            break;
        }
        return {path, "zebo: the unsaved picture was kept in " + path};
    }
    return {std::nullopt, "zebo: the unsaved picture could not be kept in " + directory + ": " +
                              std::strerror(errno)};
}

}  // namespace console
