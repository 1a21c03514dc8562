// The four image formats behind one door, and the reading of their styles
// from their headers, which are laid out as each format's published
// description says.
#include "picture_tools/output/image_files.h"

#include "console/files/file_system.h"
#include "picture_tools/colours/image_fit.h"
#include "picture_tools/files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace picture_tools {

namespace {

constexpr std::size_t styleReadLimit = 64 * 1024;
constexpr std::uint8_t pngPaletteType = 3;

std::uint32_t little16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8;
}

std::uint32_t little32(std::string_view bytes, std::size_t at) {
    return little16(bytes, at) | little16(bytes, at + 2) << 16;
}

std::uint32_t big32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return value;
}

// The style of a width x height image; nothing when that is no picture's.
std::optional<ImageStyle> styleOfSize(long width, long height, bool transparentZero) {
    if (width != height || width <= 0 || width % pictureSide != 0 ||
        width / pictureSide > largestScale) {
        return std::nullopt;
    }
    return ImageStyle{static_cast<int>(width / pictureSide), transparentZero};
}

// Chunks up to the image data: IHDR's size, and a palette's tRNS, whose
// first entry is index 0's alpha (below 128 reads as transparent).
std::optional<ImageStyle> pngStyle(std::string_view bytes) {
    constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.size() < 33 || bytes.substr(0, 8) != signature || bytes.substr(12, 4) != "IHDR") {
        return std::nullopt;
    }
    const long width = big32(bytes, 16);
    const long height = big32(bytes, 20);
    const bool palette = static_cast<std::uint8_t>(bytes[25]) == pngPaletteType;
    bool transparentZero = false;
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        const std::uint32_t length = big32(bytes, at);
        const std::string_view type = bytes.substr(at + 4, 4);
        if (type == "IDAT" || type == "IEND") {
            break;
        }
        if (type == "tRNS" && palette && length >= 1 && at + 9 <= bytes.size()) {
            transparentZero = static_cast<std::uint8_t>(bytes[at + 8]) < 128;
        }
        if (length > bytes.size()) {
            break;
        }
        at += 12 + std::size_t{length};
    }
    return styleOfSize(width, height, transparentZero);
}

// The logical screen's size, and the first Graphics Control Extension
// before the first image: transparent when its flag is set and its index
// is 0.
std::optional<ImageStyle> gifStyle(std::string_view bytes) {
    if (bytes.size() < 13 || (bytes.substr(0, 6) != "GIF87a" && bytes.substr(0, 6) != "GIF89a")) {
        return std::nullopt;
    }
    const long width = little16(bytes, 6);
    const long height = little16(bytes, 8);
    const std::uint8_t packed = static_cast<std::uint8_t>(bytes[10]);
    std::size_t at = 13;
    if (packed & 0x80) {
        at += 3u * (2u << (packed & 0x07));
    }
    bool transparentZero = false;
    while (at + 2 <= bytes.size() && bytes[at] == '\x21') {
        const std::uint8_t label = static_cast<std::uint8_t>(bytes[at + 1]);
        at += 2;
        if (label == 0xF9 && at + 5 <= bytes.size() && bytes[at] == 4) {
            const bool flag = static_cast<std::uint8_t>(bytes[at + 1]) & 0x01;
            transparentZero = flag && bytes[at + 4] == 0;
            break;
        }
        // Any other extension: its sub-blocks up to the empty one.
        while (at < bytes.size() && bytes[at] != 0) {
            at += 1 + static_cast<std::uint8_t>(bytes[at]);
        }
        ++at;
    }
    return styleOfSize(width, height, transparentZero);
}

// BITMAPINFOHEADER or a later one: the width, and the height, which is
// negative for rows from the top down.
std::optional<ImageStyle> bmpStyle(std::string_view bytes) {
    if (bytes.size() < 26 || bytes.substr(0, 2) != "BM" || little32(bytes, 14) < 40) {
        return std::nullopt;
    }
    const long width = static_cast<std::int32_t>(little32(bytes, 18));
    const long height = static_cast<std::int32_t>(little32(bytes, 22));
    return styleOfSize(width, height < 0 ? -height : height, false);
}

// The window from (xmin, ymin) to (xmax, ymax), both ends in it.
std::optional<ImageStyle> pcxStyle(std::string_view bytes) {
    if (bytes.size() < 128 || bytes[0] != 10) {
        return std::nullopt;
    }
    const long width =
        static_cast<long>(little16(bytes, 8)) - static_cast<long>(little16(bytes, 4)) + 1;
    const long height =
        static_cast<long>(little16(bytes, 10)) - static_cast<long>(little16(bytes, 6)) + 1;
    return styleOfSize(width, height, false);
}

}  // namespace

std::optional<ImageFormat> imageFormatOfName(const std::string& name) {
    constexpr std::pair<std::string_view, ImageFormat> extensions[] = {
        {".png", ImageFormat::png},
        {".gif", ImageFormat::gif},
        {".bmp", ImageFormat::bmp},
        {".pcx", ImageFormat::pcx},
    };
    for (const auto& [extension, format] : extensions) {
        if (hasExtension(name, extension)) {
            return format;
        }
    }
    return std::nullopt;
}

bool hasTransparency(ImageFormat format) {
    return format == ImageFormat::png || format == ImageFormat::gif;
}

std::optional<ImageStyle> imageStyleOf(ImageFormat format, std::string_view start) {
    switch (format) {
    case ImageFormat::png:
        return pngStyle(start);
    case ImageFormat::gif:
        return gifStyle(start);
    case ImageFormat::bmp:
        return bmpStyle(start);
    case ImageFormat::pcx:
        return pcxStyle(start);
    }
    return std::nullopt;
}

std::optional<ImageStyle> imageStyleOfFile(ImageFormat format, const std::string& path) {
    namespace fs = console::file_system;
    fs::Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    std::string start(styleReadLimit, '\0');
    std::size_t done = 0;
    while (done < start.size()) {
        const ssize_t got =
            ::pread(fd.get(), start.data() + done, start.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    start.resize(done);
    return imageStyleOf(format, start);
}

}  // namespace picture_tools
