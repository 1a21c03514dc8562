// The PCX format's 128-byte header, its runs (a byte of the two top bits
// set counts the next byte so many times; runs go on from one line to the
// next), its planes, and its palettes.
#include "picture_tools/page/pcx_reader.h"

#include "picture_tools/input/byte_fields.h"
#include "picture_tools/page/whole_image_reader.h"
#include "picture_tools/picture.h"

#include <string>
#include <vector>

namespace picture_tools::page {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t headerBytes = 128;
constexpr std::uint8_t paletteMarker = 12;

[[noreturn]] void endsEarly() {
    throw ToolError("the file ends before the PCX image does");
}

// Decodes the whole image in load(): the header fields choose one of three layouts, each line is
// unpacked into a buffer holding all its planes one after another, and that buffer is turned into
// a row of pixels_. The palette comes last, because the search for the one at the end of the file
// starts where the image data stopped.
class PcxReader final : public WholeImageReader {
public:
    PcxReader(Bytes bytes, host::InterruptSource& interrupts)
        : bytes_(bytes), interrupts_(interrupts) {}

private:
    // Every read of image data goes through here, so a file that is too short throws instead of
    // reading past the span.
    std::uint8_t next() {
        if (at_ >= bytes_.size()) {
            endsEarly();
        }
        return bytes_[at_++];
    }

    void load() override {
        if (bytes_.size() < headerBytes) {
            endsEarly();
        }
        const int bitsPerPixel = bytes_[3];
        const int planes = bytes_[65];
        // The corners are inclusive, hence the 1: from 0 to 19 is 20 pixels. The subtraction is
        // done in long so that swapped corners give a value of zero or less, which is refused
        // below, and don't wrap round.
        const long width =
            static_cast<long>(little16(bytes_, 8)) - static_cast<long>(little16(bytes_, 4)) + 1;
        const long height =
            static_cast<long>(little16(bytes_, 10)) - static_cast<long>(little16(bytes_, 6)) + 1;
        const std::size_t lineBytes = little16(bytes_, 66);
        const bool planar = bitsPerPixel == 1 && planes >= 1 && planes <= 4;
        const bool oneByte = bitsPerPixel == 8 && planes == 1;
        const bool colour = bitsPerPixel == 8 && planes == 3;
        if (!planar && !oneByte && !colour) {
            throw ToolError("cannot read the PCX image: unsupported PCX format");
        }
        if (width <= 0 || height <= 0) {
            throw ToolError("the PCX image holds no pixel");
        }
        header_.width = width;
        header_.height = height;
        header_.indexed = !colour;
        const bool encoded = bytes_[2] != 0;
        const std::size_t across = static_cast<std::size_t>(width);
        // Three planes become four bytes a pixel (red, green, blue, alpha); the other layouts keep
        // one index byte.
        const std::size_t pixelBytes = colour ? 4 : 1;
        pixels_.assign(across * static_cast<std::size_t>(height) * pixelBytes, 0);
        std::vector<std::uint8_t> line(lineBytes * static_cast<std::size_t>(planes));
        at_ = headerBytes;
        // Both live outside the row loop, since a run may begin in one line and end in another.
        int count = 0;
        std::uint8_t value = 0;
        for (long y = 0; y < height; ++y) {
            for (std::uint8_t& byte : line) {
                if (!encoded) {
                    byte = next();
                    continue;
                }
                if (count == 0) {
                    value = next();
                    count = 1;
                    // The low six bits are the count: 0xC5 followed by 7 gives five bytes of 7. A
                    // pixel value of 0xC0 or more therefore has to be stored as a run, even when
                    // it occurs once.
                    if (value >= 0xC0) {
                        count = value - 0xC0;
                        value = next();
                    }
                }
                // A count byte of 0xC0 gives a run of none; this test keeps count from going below
                // zero.
                if (count > 0) {
                    byte = value;
                    --count;
                }
            }
            std::uint8_t* row = &pixels_[static_cast<std::size_t>(y) * across * pixelBytes];
            if (planar) {
                // Each plane's bits, the first pixel in the top bit; the
                // bits past the width pad the line.
                for (int plane = 0; plane < planes; ++plane) {
                    const std::uint8_t* bits = &line[static_cast<std::size_t>(plane) * lineBytes];
                    // The second condition stops at the end of the plane's bytes when the width
                    // asks for more; pixels beyond it get no bits from this plane.
                    for (std::size_t x = 0; x < across && x / 8 < lineBytes; ++x) {
                        const unsigned bit = (bits[x / 8] >> (7 - x % 8)) & 1;
                        // Plane 0 gives the lowest bit of the index: a pixel set in planes 0 and 2
                        // becomes 1 | 4 = 5.
                        row[x] = static_cast<std::uint8_t>(row[x] | bit << plane);
                    }
                }
            } else if (oneByte) {
                std::copy_n(line.begin(), std::min(across, line.size()), row);
            } else {
                for (std::size_t x = 0; x < across; ++x) {
                    for (std::size_t plane = 0; plane < 3; ++plane) {
                        // The planes lie end to end in the line: with lineBytes 20, pixel 3 takes
                        // its red from 3, its green from 23 and its blue from 43.
                        const std::size_t at = plane * lineBytes + x;
                        row[x * 4 + plane] = at < line.size() ? line[at] : 0;
                    }
                    row[x * 4 + 3] = 255;
                }
            }
            // Looks after rows 63, 127 and so on, so a long image can be stopped without asking at
            // every row.
            if (y % 64 == 63 && interrupts_.takeInterrupt() != host::Interrupt::none) {
                throw Interrupted{};
            }
        }
        if (oneByte) {
            readEndPalette();
        } else if (planar) {
            // One to four planes give 2, 4, 8 or 16 colours; even 16 end at byte 63, inside the
            // header whose length was checked at the start.
            header_.palette.resize(std::size_t{1} << planes);
            for (std::size_t i = 0; i < header_.palette.size(); ++i) {
                header_.palette[i] = {bytes_[16 + i * 3], bytes_[17 + i * 3], bytes_[18 + i * 3],
                                      255};
            }
        }
    }

    // The 256 colours after the first marker byte that follows the image
    // data, or, with no marker there, the last 768 bytes of the file.
    void readEndPalette() {
        // A file shorter than 768 bytes starts at 0, so that the subtraction doesn't wrap; the
        // length test below then refuses it unless a marker moved the start, and in that case too.
        std::size_t start = bytes_.size() >= 768 ? bytes_.size() - 768 : 0;
        for (std::size_t at = at_; at < bytes_.size(); ++at) {
            if (bytes_[at] == paletteMarker) {
                start = at + 1;
                break;
            }
        }
        if (bytes_.size() - start < 768) {
            endsEarly();
        }
        header_.palette.resize(256);
        for (std::size_t i = 0; i < 256; ++i) {
            header_.palette[i] = {bytes_[start + i * 3], bytes_[start + i * 3 + 1],
                                  bytes_[start + i * 3 + 2], 255};
        }
    }

    Bytes bytes_;
    host::InterruptSource& interrupts_;
    std::size_t at_ = 0;
};

}  // namespace

std::unique_ptr<RasterSource> pcxReader(std::span<const std::uint8_t> bytes,
                                        host::InterruptSource& interrupts) {
    return std::make_unique<PcxReader>(bytes, interrupts);
}

}  // namespace picture_tools::page
