// Screen snapshots for the play host, screenshots in the window and the
// README's picture: an indexed PNG that carries the palette, or raw bytes.
#include "host/snapshot.h"

#include "picture_tools/png_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace host {

namespace {

constexpr int width = 320;
constexpr int height = 200;

bool endsWith(const std::string& text, std::string_view ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

std::string systemError(int error) {
    return std::strerror(error);
}

bool writeRaw(std::FILE* file, FrameView frame, std::string& reason) {
    if (std::fwrite(frame.pixels, 1, width * height, file) != width * height) {
        reason = systemError(errno);
        return false;
    }
    return true;
}

bool writeByEnding(const std::string& path, std::FILE* file, FrameView frame, std::string& reason) {
    return endsWith(path, ".raw") ? writeRaw(file, frame, reason)
                                  : writePng(file, frame, 1, reason);
}

// Closes the file and says whether everything reached it.
bool closeWritten(std::FILE* file, bool written, std::string& reason) {
    if (std::fflush(file) != 0 && written) {
        reason = systemError(errno);
        written = false;
    }
    if (std::fclose(file) != 0 && written) {
        reason = systemError(errno);
        written = false;
    }
    return written;
}

// Where there is nothing to replace atomically: a device, a pipe, or a
// link, whose target the user chose.
bool writeInPlace(const std::string& path, FrameView frame, std::string& reason) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        reason = "cannot write " + path + ": " + systemError(errno);
        return false;
    }
    std::string why;
    const bool written = closeWritten(file, writeByEnding(path, file, frame, why), why);
    if (!written) {
        reason = "cannot write " + path + ": " + why;
    }
    return written;
}

bool writeReplacing(const std::string& path, const struct stat* old, FrameView frame,
                    std::string& reason) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder + "." + name + "." + std::to_string(::getpid()) + "-" +
                    std::to_string(attempt) + ".part";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        reason = "cannot write " + path + ": " + systemError(errno);
        return false;
    }
    if (old != nullptr) {
        ::fchmod(fd, old->st_mode & 07777);
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        reason = "cannot write " + path + ": " + systemError(errno);
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    std::string why;
    bool written = closeWritten(file, writeByEnding(path, file, frame, why), why);
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        why = systemError(errno);
        written = false;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        reason = "cannot write " + path + ": " + why;
    }
    return written;
}

}  // namespace

bool writePng(std::FILE* file, FrameView frame, int scale, std::string& reason) {
    std::string bytes;
    try {
        picture_tools::IndexedImage image;
        image.width = width * scale;
        image.height = height * scale;
        image.palette = frame.palette;
        image.fillRow = [&](int y, std::uint8_t* row) {
            const std::uint8_t* source = frame.pixels + (y / scale) * width;
            for (int x = 0; x < width * scale; ++x) {
                row[x] = source[x / scale];
            }
        };
        bytes = picture_tools::encodeIndexedPng(image);
    } catch (const picture_tools::ToolError& error) {
        reason = error.what();
        return false;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fflush(file) != 0) {
        reason = systemError(errno);
        return false;
    }
    return true;
}

bool isSnapshotPath(const std::string& path) {
    return endsWith(path, ".png") || endsWith(path, ".raw");
}

bool writeSnapshot(const std::string& path, FrameView frame, std::string& reason) {
    if (frame.pixels == nullptr) {
        reason = "there is no screen to write yet";
        return false;
    }
    if (!isSnapshotPath(path)) {
        reason = path + ": a snapshot ends in .png or .raw";
        return false;
    }
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return writeReplacing(path, nullptr, frame, reason);
    }
    if (S_ISREG(status.st_mode)) {
        return writeReplacing(path, &status, frame, reason);
    }
    return writeInPlace(path, frame, reason);
}

}  // namespace host
