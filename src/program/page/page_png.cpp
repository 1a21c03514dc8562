// Download PNG's picture: the file's bytes read whole, an image decoded as
// an open decodes it, anything else read as picture text through a file
// channel of its own, as the picture tools read one (so that its reports
// are the editor's); then the page's PNG writer.
#include "program/page/page_png.h"

#include "host/web/page_imports.h"
#include "picture_tools/files/picture_file.h"
#include "picture_tools/page/png_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

namespace host::web {

namespace {

constexpr int largestScale = 16;

// Nothing stops the making of one small picture.
class NoInterrupts final : public InterruptSource {
public:
    Interrupt takeInterrupt() override { return Interrupt::none; }
    void waitedInside() override {}
};

// The file's bytes, up to the most an image may have; nothing when it
// cannot be read (the picture-file reading then says why).
std::optional<std::vector<std::uint8_t>> fileBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 65536> block{};
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got <= 0 || bytes.size() + static_cast<std::size_t>(got) > console::largestImageBytes) {
            ::close(fd);
            return got == 0 ? std::optional(std::move(bytes)) : std::nullopt;
        }
        bytes.insert(bytes.end(), block.begin(), block.begin() + got);
    }
}

picture_tools::Colours pictureOf(const std::string& path, const console::ImageFormats* images) {
    NoInterrupts interrupts;
    if (images != nullptr && images->namesImage(path)) {
        if (const std::optional<std::vector<std::uint8_t>> bytes = fileBytes(path)) {
            const console::ImageReading reading = images->read(path, *bytes, interrupts);
            if (reading.outcome == console::ImageReading::Outcome::refused) {
                throw picture_tools::ToolError(reading.refusal);
            }
            if (reading.outcome == console::ImageReading::Outcome::picture) {
                picture_tools::Colours colours{};
                std::copy(reading.colours.begin(), reading.colours.end(), colours.begin());
                return colours;
            }
        }
    }
    const picture_tools::PictureFileRead read =
        picture_tools::readPictureFile(path, false, interrupts);
    if (!read.ok()) {
        throw picture_tools::ToolError(read.failure);
    }
    return read.picture.colours;
}

}  // namespace

void servePngRequest(const console::ImageFormats* images,
                     const picture_tools::page::ZlibStreams& zlib) {
    std::array<char, 8192> path{};
    int scale = 0;
    const int length =
        zebo_page_take_png_request(path.data(), static_cast<int>(path.size()), &scale);
    if (length < 0 || length > static_cast<int>(path.size())) {
        return;
    }
    std::string png;
    std::string failure;
    try {
        const picture_tools::Colours colours =
            pictureOf(std::string(path.data(), static_cast<std::size_t>(length)), images);
        png = picture_tools::page::picturePng(colours, std::clamp(scale, 1, largestScale), false,
                                              zlib);
    } catch (const picture_tools::ToolError& error) {
        failure = error.what();
    } catch (const std::bad_alloc&) {
        failure = "out of memory";
    }
    zebo_page_png_made(png.data(), static_cast<int>(png.size()), failure.data(),
                       static_cast<int>(failure.size()));
}

}  // namespace host::web
