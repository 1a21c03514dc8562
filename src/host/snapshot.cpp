// Screen snapshots for the play host, screenshots in the window and the
// README's picture: an indexed PNG that carries the palette, or raw bytes.
#include "host/snapshot.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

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
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        reason = "out of memory";
        return false;
    }
    std::array<png_color, 256> palette{};
    for (int i = 0; i < 256; ++i) {
        // 6-bit components widened to 8 bits: 63 becomes 255.
        auto widen = [](std::uint8_t v) { return static_cast<png_byte>((v << 2) | (v >> 4)); };
        palette[i] = {widen(frame.palette[i * 3]), widen(frame.palette[i * 3 + 1]),
                      widen(frame.palette[i * 3 + 2])};
    }
    // One enlarged row, made before libpng may jump out of this function.
    std::vector<png_byte> row(static_cast<std::size_t>(width * scale));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        reason = errno != 0 ? systemError(errno) : "the PNG could not be made";
        return false;
    }
    errno = 0;
    png_init_io(png, file);
    png_set_IHDR(png, info, width * scale, height * scale, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette.data(), 256);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = frame.pixels + y * width;
        for (int x = 0; x < width * scale; ++x) {
            row[static_cast<std::size_t>(x)] = source[x / scale];
        }
        for (int copy = 0; copy < scale; ++copy) {
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (std::fflush(file) != 0 || std::ferror(file)) {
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
