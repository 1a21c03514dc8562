// The BMP format's headers, palettes and rows, and its run-length
// encodings: a count and a pixel (two nibbles by turns for RLE4), or after
// a 0 the end of a line, the end of the image, a jump, or so many pixels as
// they are, padded to a whole word.
#include "picture_tools/page/bmp_reader.h"

#include "picture_tools/page/whole_image_reader.h"
#include "picture_tools/picture.h"

#include <array>
#include <bit>
#include <string>
#include <vector>

namespace picture_tools::page {

namespace {

using Bytes = std::span<const std::uint8_t>;

// The compression values that change how the image is read; any other is taken as plain rows with
// the default masks.
constexpr std::uint32_t bitFields = 3;
constexpr std::uint32_t rle8 = 1;
constexpr std::uint32_t rle4 = 2;

[[noreturn]] void endsEarly() {
    throw ToolError("the file ends before the BMP image does");
}

[[noreturn]] void refused(const std::string& why) {
    throw ToolError("cannot read the BMP image: " + why);
}

class Input {
public:
    explicit Input(Bytes bytes) : bytes_(bytes) {}
    // Every read goes through here, so a file cut short ends in a ToolError and never in a read
    // outside the span.
    std::uint8_t byte() {
        if (at_ >= bytes_.size()) {
            endsEarly();
        }
        return bytes_[at_++];
    }
    // The low byte is read in a statement of its own because C++ doesn't fix the order in which
    // the operands of | are evaluated. Bytes 34 12 (hex) give 0x1234.
    std::uint32_t little16() {
        const std::uint32_t low = byte();
        return low | std::uint32_t{byte()} << 8;
    }
    std::uint32_t little32() {
        const std::uint32_t low = little16();
        return low | little16() << 16;
    }
    // A move past the end stops there: the next read finds nothing.
    void seek(std::size_t at) { at_ = std::min(at, bytes_.size()); }
    std::size_t at() const { return at_; }

private:
    Bytes bytes_;
    std::size_t at_ = 0;
};

// One colour field of a pixel, by its mask, brought to 8 bits as SDL's
// conversion of these pixels brings it: a field of fewer bits scaled to
// 255 and rounded down (4 of 5 bits is 32, 9 is 74), one of more cut to
// its top 8.
struct Field {
    std::uint32_t mask = 0;
    // The place of the mask's lowest set bit, which brings the field down to bit 0.
    int shift = 0;
    int bits = 0;
    bool split = false;

    // A mask of 0 means that the pixel has no such field: shift and bits stay 0, and of() returns
    // before it uses them.
    explicit Field(std::uint32_t m) : mask(m) {
        if (mask != 0) {
            shift = std::countr_zero(mask);
            bits = std::popcount(mask);
        }
    }
    std::uint8_t of(std::uint32_t pixel, std::uint8_t missing) const {
        if (mask == 0) {
            return missing;
        }
        const std::uint32_t value = (pixel & mask) >> shift;
        // Ten bits of 1023 become 1023 >> 2 = 255.
        if (bits >= 8) {
            return static_cast<std::uint8_t>(value >> (bits - 8));
        }
        // From here bits is 1 to 7, so most is at least 1 and the divisions below are sound.
        const std::uint32_t most = (1u << bits) - 1;
        // Each half is rounded down alone, which can lose one against scaling the whole: 63 gives
        // 226 + 28 = 254, not 255, and 23 gives 64 + 28 = 92, not 93.
        if (split) {
            return static_cast<std::uint8_t>((value & 0x38) * 255 / most +
                                             (value & 0x07) * 255 / most);
        }
        return static_cast<std::uint8_t>(value * 255 / most);
    }
};

class BmpReader final : public WholeImageReader {
public:
    BmpReader(Bytes bytes, host::InterruptSource& interrupts)
        : bytes_(bytes), interrupts_(interrupts) {}

private:
    // Fills header_ first, since readRows, readRuns and convert take the size and the palette from
    // it, then gathers the rows in raw_ and turns them into pixels_ at the end.
    void load() override {
        Input in(bytes_);
        if (in.byte() != 'B' || in.byte() != 'M') {
            refused("File is not a Windows BMP file");
        }
        in.little32();  // the file's size
        in.little32();  // reserved
        // Counted from the start of the file; the seek before the pixels uses it whatever the
        // headers and the palette took up.
        const std::uint32_t dataAt = in.little32();
        const std::uint32_t headerSize = in.little32();
        long width = 0;
        long height = 0;
        int bits = 0;
        std::uint32_t compression = 0;
        std::uint32_t colours = 0;
        std::uint32_t masks[4] = {0, 0, 0, 0};
        bool masksGiven = false;
        // The 12-byte header has unsigned 16-bit sizes and neither a compression nor a colour
        // count; both stay 0, which means plain rows and a full palette.
        if (headerSize == 12) {
            width = static_cast<long>(in.little16());
            height = static_cast<long>(in.little16());
            in.little16();  // planes
            bits = static_cast<int>(in.little16());
        } else if (headerSize >= 40) {
            // Signed, unlike the 12-byte header's sizes: a negative height marks rows stored from
            // the top down.
            width = static_cast<std::int32_t>(in.little32());
            height = static_cast<std::int32_t>(in.little32());
            in.little16();  // planes
            bits = static_cast<int>(in.little16());
            compression = in.little32();
            in.little32();  // the image's size
            in.little32();  // pixels a metre, across
            in.little32();  // and down
            colours = in.little32();
            in.little32();  // colours that matter
            // OS/2's 64-byte header has no masks; the others have them
            // after the first 40 bytes, read when the compression says.
            if (headerSize != 64 && compression == bitFields) {
                masksGiven = true;
                // Headers of 56 bytes or more carry a fourth mask, for alpha. With three, masks[3]
                // stays 0 and the image comes out opaque.
                for (int i = 0; i < (headerSize >= 56 ? 4 : 3); ++i) {
                    masks[i] = in.little32();
                }
            }
        }
        // A header size that is neither 12 nor at least 40 leaves both sizes 0 and is refused here
        // too.
        if (width <= 0 || height == 0) {
            refused("BMP file with bad dimensions (" + std::to_string(width) + "x" +
                    std::to_string(height) + ")");
        }
        // The sign is noted before it is dropped; from here height is a count of rows. A height of
        // -5 means five rows, the first of them the top one.
        const bool topDown = height < 0;
        height = topDown ? -height : height;
        // The bits of a stored index where several share a byte, else 0. Such images are widened
        // to a byte a pixel, so the code after this sees them as 8-bit ones.
        int expand = 0;
        if (bits == 1 || bits == 2 || bits == 4) {
            expand = bits;
            bits = 8;
        } else if (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32) {
            refused(std::to_string(bits) + "-bpp BMP images are not supported");
        }
        if (!masksGiven && compression != bitFields) {
            defaultMasks(bits, masks);
            alphaMaybe_ = bits == 32;
        }
        header_.width = width;
        header_.height = height;
        header_.indexed = bits == 8;
        // Rows in raw_ are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and
        // get 16. As bits is already widened, 10 pixels of 1 bit get 12, though the file stores
        // them in 4. 15-bit pixels count as 2 bytes.
        const std::size_t pitch = (static_cast<std::size_t>(width) * ((bits + 7) / 8) + 3) & ~3u;
        if (header_.indexed) {
            readPalette(in, headerSize, colours, bits);
        }
        in.seek(dataAt);
        // Zeroed because run-length data may skip pixels or end before the last row.
        raw_.assign(pitch * static_cast<std::size_t>(height), 0);
        if (compression == rle8 || compression == rle4) {
            readRuns(in, compression == rle8, pitch);
        } else {
            readRows(in, expand, pitch, topDown);
        }
        // The last look before convert, which takes none of its own.
        if (interrupts_.takeInterrupt() != host::Interrupt::none) {
            throw Interrupted{};
        }
        convert(bits, masks, pitch);
    }

    static void defaultMasks(int bits, std::uint32_t* masks) {
        // Five bits for each colour, the top bit unused. For 8 bits nothing is set, as indexed
        // pixels need no masks.
        if (bits == 15 || bits == 16) {
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
        } else if (bits == 24 || bits == 32) {
            masks[0] = 0x00FF0000;
            masks[1] = 0x0000FF00;
            masks[2] = 0x000000FF;
            // At 24 bits the alpha mask is 0, so Field::of gives the 255 that stands for a missing
            // alpha.
            masks[3] = bits == 32 ? 0xFF000000 : 0;
        }
    }

    void readPalette(Input& in, std::uint32_t headerSize, std::uint32_t colours, int bits) {
        // The palette follows the 14 bytes of the file header and the whole info header, of which
        // load() may have read only a part.
        in.seek(14 + std::size_t{headerSize});
        const std::uint32_t most = 1u << bits;
        // A count of 0 stands for a full palette, and a larger one is cut to it. bits is 8 by now
        // even for narrower images, so full means 256 entries.
        if (colours == 0 || colours > most) {
            colours = most;
        }
        header_.palette.resize(colours);
        for (Rgba& entry : header_.palette) {
            // Entries are stored blue first, in 3 bytes after a 12-byte header and in 4 after the
            // others.
            entry.blue = in.byte();
            entry.green = in.byte();
            entry.red = in.byte();
            if (headerSize != 12) {
                in.byte();  // reserved, not alpha
            }
        }
    }

    // Reads the rows in file order and puts each at its place from the top in raw_, one byte to an
    // index if expand is set, else byte for byte.
    void readRows(Input& in, int expand, std::size_t pitch, bool topDown) {
        const std::size_t width = static_cast<std::size_t>(header_.width);
        // The bytes that hold a packed row's indexes, without padding: 10 pixels of 1 bit take 2
        // bytes, then 2 of padding. Unpacked rows are copied with their padding, which pitch
        // already counts.
        const std::size_t stored = expand > 0 ? (width * expand + 7) / 8 : pitch;
        const std::size_t padding = expand > 0 ? (4 - stored % 4) % 4 : 0;
        for (long row = 0; row < header_.height; ++row) {
            // Of three rows stored from the bottom up, the first goes to y 2 and the last to y 0.
            const long y = topDown ? row : header_.height - 1 - row;
            std::uint8_t* line = &raw_[static_cast<std::size_t>(y) * pitch];
            if (expand > 0) {
                const int perByte = 8 / expand;
                std::uint8_t byte = 0;
                for (std::size_t x = 0; x < width; ++x) {
                    if (x % perByte == 0) {
                        byte = in.byte();
                    }
                    // The leftmost pixel is in the highest bits. With 4 bits, 0xA3 gives 10 and is
                    // shifted to 0x30, which then gives 3.
                    line[x] = static_cast<std::uint8_t>(byte >> (8 - expand));
                    byte = static_cast<std::uint8_t>(byte << expand);
                }
                for (std::size_t i = 0; i < padding; ++i) {
                    in.byte();
                }
            } else {
                for (std::size_t x = 0; x < pitch; ++x) {
                    line[x] = in.byte();
                }
            }
            // With 256 entries no byte can be out of range, so the check is left out.
            if (header_.indexed && header_.palette.size() < 256) {
                for (std::size_t x = 0; x < width; ++x) {
                    if (line[x] >= header_.palette.size()) {
                        refused("A BMP image contains a pixel with a color out of the palette");
                    }
                }
            }
            // Looks after rows 63, 127 and so on, to keep the cost of asking low.
            if (row % 64 == 63 && interrupts_.takeInterrupt() != host::Interrupt::none) {
                throw Interrupted{};
            }
        }
    }

    // Run-length data, from the bottom row up; pixels it never reaches
    // stay 0.
    void readRuns(Input& in, bool eightBits, std::size_t pitch) {
        long y = header_.height - 1;
        std::size_t x = 0;
        // x moves on even when the pixel is dropped for lying outside raw_, so later pixels keep
        // their places. y is tested by itself, since a large x could bring an index from above the
        // top row back into range.
        const auto put = [&](std::uint8_t pixel) {
            const long at = y * static_cast<long>(pitch) + static_cast<long>(x++);
            if (y >= 0 && at >= 0 && static_cast<std::size_t>(at) < raw_.size()) {
                raw_[static_cast<std::size_t>(at)] = pixel;
            }
        };
        // Left only by the end-of-image escape or a throw. Each turn reads at least two bytes, so
        // data without that escape runs into the end of the file.
        for (;;) {
            int count = in.byte();
            if (count != 0) {
                const std::uint8_t pixel = in.byte();
                for (int i = 0; i < count; ++i) {
                    // In RLE4 the byte's two nibbles take turns, high one first: a count of 5 with
                    // 0x12 gives 1, 2, 1, 2, 1.
                    put(eightBits ? pixel : (i % 2 == 0 ? pixel >> 4 : pixel & 0x0F));
                }
                continue;
            }
            const int escape = in.byte();
            if (escape == 0) {
                x = 0;
                --y;
            } else if (escape == 1) {
                return;
            } else if (escape == 2) {
                // The jump goes right and up: row 0 is the top, so y falls. x isn't reset, unlike
                // at the end of a line.
                x += in.byte();
                y -= in.byte();
            } else {
                count = escape;
                // Pixels given as they are fill a whole number of 16-bit words. In RLE8 an odd
                // count needs a pad byte; in RLE4 an odd number of bytes does: 5 pixels take 3
                // bytes and a pad, 4 take 2 and none.
                const bool pad = eightBits ? (count & 1) != 0 : (((count + 1) >> 1) & 1) != 0;
                std::uint8_t pixel = 0;
                for (int i = 0; i < count; ++i) {
                    if (eightBits || i % 2 == 0) {
                        pixel = in.byte();
                    }
                    put(eightBits ? pixel : (i % 2 == 0 ? pixel >> 4 : pixel & 0x0F));
                }
                if (pad) {
                    in.byte();
                }
            }
        }
    }

    // Drops the row padding of raw_: pixels_ gets one index a pixel for an indexed image, else
    // four bytes in the order red, green, blue, alpha.
    void convert(int bits, const std::uint32_t* masks, std::size_t pitch) {
        const std::size_t width = static_cast<std::size_t>(header_.width);
        const std::size_t height = static_cast<std::size_t>(header_.height);
        if (header_.indexed) {
            pixels_.resize(width * height);
            for (std::size_t y = 0; y < height; ++y) {
                std::copy_n(&raw_[y * pitch], width, &pixels_[y * width]);
            }
            return;
        }
        const Field red(masks[0]);
        Field green(masks[1]);
        // SDL converts RGB565 by tables of each byte of a pixel: the green
        // field, three bits in each, is the sum of its two halves scaled
        // alone.
        green.split = bits == 16 && masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F;
        const Field blue(masks[2]);
        const Field alpha(masks[3]);
        const std::size_t pixelBytes = static_cast<std::size_t>((bits + 7) / 8);
        pixels_.resize(width * height * 4);
        bool anyAlpha = false;
        for (std::size_t y = 0; y < height; ++y) {
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint8_t* p = &raw_[y * pitch + x * pixelBytes];
                std::uint32_t pixel = 0;
                for (std::size_t i = 0; i < pixelBytes; ++i) {
                    // Pixels are stored low byte first, and the masks apply to the number put
                    // together here.
                    pixel |= std::uint32_t{p[i]} << (8 * i);
                }
                std::uint8_t* out = &pixels_[(y * width + x) * 4];
                out[0] = red.of(pixel, 0);
                out[1] = green.of(pixel, 0);
                out[2] = blue.of(pixel, 0);
                out[3] = alpha.of(pixel, 255);
                anyAlpha = anyAlpha || out[3] != 0;
            }
        }
        // A 32-bit image without bit fields may or may not use its fourth
        // byte as alpha: when every one is 0 it does not.
        if (alphaMaybe_ && !anyAlpha) {
            for (std::size_t i = 3; i < pixels_.size(); i += 4) {
                pixels_[i] = 255;
            }
        }
    }

    Bytes bytes_;
    host::InterruptSource& interrupts_;
    // A 32-bit image without bit fields, whose fourth bytes may be alpha.
    bool alphaMaybe_ = false;
    // The rows from the top down, each pitch bytes long, indexes already widened to bytes but
    // colours still as the file has them.
    std::vector<std::uint8_t> raw_;
};

}  // namespace

std::unique_ptr<RasterSource> bmpReader(std::span<const std::uint8_t> bytes,
                                        host::InterruptSource& interrupts) {
    return std::make_unique<BmpReader>(bytes, interrupts);
}

}  // namespace picture_tools::page
