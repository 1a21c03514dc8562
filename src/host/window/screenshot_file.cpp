// Screenshots go into a folder that other programs and users may write
// to as well: the file is created with O_EXCL and O_NOFOLLOW, so a name
// that is taken, even by a dangling link planted there, is never written
// through; the next free name is taken instead.
#include "host/window/screenshot_file.h"

#include "console/files/file_system.h"
#include "host/desktop/snapshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace host::window {
namespace {

namespace fs = console::file_system;

// Past this many in one second something else fills the folder.
constexpr int maxScreenshotsPerSecond = 1000;

}  // namespace

std::string screenshotName(std::tm when, int n) {
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &when);
    std::string name = std::string("zebo-") + stamp;
    if (n > 1) {
        name += '-';
        name += std::to_string(n);
    }
    return name + ".png";
}

Screenshot saveScreenshot(const std::string& folder, FrameView frame, int scale, std::time_t now) {
    Screenshot shot;
    std::tm local{};
    localtime_r(&now, &local);
    int fd = -1;
    for (int n = 1; n <= maxScreenshotsPerSecond; ++n) {
        shot.path =
            folder == "." ? screenshotName(local, n) : folder + "/" + screenshotName(local, n);
        fd = ::open(shot.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        shot.reason = errno == EEXIST ? "too many screenshots in one second in " + folder
                                      : shot.path + ": " + std::strerror(errno);
        return shot;
    }
    fs::Descriptor file(fd);
    struct stat made {};
    const bool known = ::fstat(fd, &made) == 0;
    auto failed = [&](const std::string& why) {
        // The name was made here a moment ago; it goes only while it still
        // is that file, since others may write in this folder too.
        struct stat now {};
        if (known && ::lstat(shot.path.c_str(), &now) == 0 && fs::sameFile(now, made)) {
            ::unlink(shot.path.c_str());
        }
        shot.reason = shot.path + ": " + why;
        return shot;
    };
    std::string reason;
    const std::optional<std::string> png = snapshotPng(frame, scale, reason);
    if (!png) {
        return failed(reason);
    }
    int code = fs::writeAll(file.get(), *png);
    if (code == 0) {
        code = file.reset();
    }
    if (code != 0) {
        return failed(std::strerror(code));
    }
    shot.saved = true;
    return shot;
}

}  // namespace host::window
