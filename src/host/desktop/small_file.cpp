// A plain read loop on a descriptor: every way a read can fail comes back
// as errno, and a file that never ends stops at the limit.
#include "host/desktop/small_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

SmallFile readSmallFile(const std::string& path, std::size_t limit, std::string& text,
                        std::string& reason) {
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) {
            return SmallFile::missing;
        }
        reason = std::strerror(errno);
        return SmallFile::failed;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            reason = std::strerror(errno);
            text.clear();
            ::close(fd);
            return SmallFile::failed;
        }
        if (got == 0) {
            break;
        }
        if (text.size() + static_cast<std::size_t>(got) > limit) {
            reason = "longer than " + std::to_string(limit) + " bytes";
            text.clear();
            ::close(fd);
            return SmallFile::failed;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return SmallFile::read;
}

}  // namespace host
