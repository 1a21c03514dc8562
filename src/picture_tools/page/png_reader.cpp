// The PNG format's chunks, filters and passes, read as its published
// description lays them out.
#include "picture_tools/page/png_reader.h"

#include "picture_tools/page/png_chunks.h"
#include "picture_tools/picture.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace picture_tools::page {

namespace {

using Bytes = std::span<const std::uint8_t>;

// The most image data that is inflated: far more than any picture's, and
// little enough to hold in a browser tab.
constexpr std::uint64_t largestImageData = 256 * 1024 * 1024;
// Look for an interrupt after this many bytes unfiltered.
constexpr std::size_t interruptStride = 64 * 1024;

// The values are the colour type bytes of IHDR, so type_ can be compared with them directly.
enum ColourType : std::uint8_t { grey = 0, rgb = 2, indexed = 3, greyAlpha = 4, rgba = 6 };

[[noreturn]] void fail(const std::string& why) {
    throw ToolError("cannot read the PNG: " + why);
}

// The seven passes of an interlaced image: where each starts and how far
// apart its pixels stand, across and down.
struct Pass {
    long x, y, dx, dy;
};
// The order matters: the inflated data holds the passes one after another, and unfilterPass takes
// each from where the last one stopped.
constexpr Pass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr Pass wholeImage = {0, 0, 1, 1};

// Counts the pixels of a pass along one side, rounding up. For side 20, start 4 and step 8 it is
// (20 - 4 + 7) / 8 = 2, the pixels 4 and 12; a side of 4 or less gives 0, an empty pass.
long passSide(long side, long start, long step) {
    return side > start ? (side - start + step - 1) / step : 0;
}

int channelsOf(int type) {
    switch (type) {
    case rgb:
        return 3;
    case greyAlpha:
        return 2;
    case rgba:
        return 4;
    default:
        return 1;
    }
}

// Depths under 8 are let through only for the types with one channel, so a pixel of several
// channels always fills whole bytes.
bool depthFits(int type, int depth) {
    switch (type) {
    case grey:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case indexed:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case rgb:
    case greyAlpha:
    case rgba:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

// Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c. With 10, 20
// and 12 the estimate is 18, the distances are 8, 2 and 6, and the result is 20. Ties go to a,
// then b, then c; another order would decode wrong bytes.
std::uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p;
    const int pb = p > b ? p - b : b - p;
    const int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) {
        return static_cast<std::uint8_t>(a);
    }
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// Reads in two stages. header() walks the chunks up to the first IDAT, which settles size, palette
// and transparency without inflating; rows() goes on from that chunk, gathers the rest of the
// data, inflates it, undoes the filters and converts each row to indexes or to four bytes a pixel.
// The chunk position and used_ never go back, so rows() is good for one call, while header() may
// be called again. The file's bytes, zlib and the interrupt source must outlive the reader.
class PngReader final : public RasterSource {
public:
    PngReader(Bytes bytes, const ZlibStreams& zlib, host::InterruptSource& interrupts)
        : chunks_(bytes), zlib_(zlib), interrupts_(interrupts) {}

    RasterHeader header() override {
        if (!headerRead_) {
            readHeader();
        }
        return header_;
    }

    void rows(const std::function<void(long y, const std::uint8_t* row)>& take) override {
        // Makes sure the chunks before the image data have been read, since readData() starts at
        // the current chunk and needs the size, type and depth.
        header();
        readData();
        const std::size_t pixelBytes = header_.indexed ? 1 : 4;
        const std::size_t width = static_cast<std::size_t>(header_.width);
        if (!interlaced_) {
            // One buffer serves all the rows, so the pointer given to take holds its row only
            // until the next one is converted.
            std::vector<std::uint8_t> row(width * pixelBytes);
            unfilterPass(wholeImage, [&](long y, long, const std::uint8_t* samples) {
                convertRow(samples, header_.width, row.data());
                take(y, row.data());
            });
            return;
        }
        // A row's pixels are spread over several passes, so no row is complete until the last
        // pass; the image is held whole and handed over from the top afterwards.
        std::vector<std::uint8_t> image(width * static_cast<std::size_t>(header_.height) *
                                        pixelBytes);
        std::vector<std::uint8_t> converted(width * pixelBytes);
        for (const Pass& pass : adam7) {
            const long across = passSide(header_.width, pass.x, pass.dx);
            unfilterPass(pass, [&](long y, long, const std::uint8_t* samples) {
                convertRow(samples, across, converted.data());
                std::uint8_t* line = &image[static_cast<std::size_t>(y) * width * pixelBytes];
                for (long i = 0; i < across; ++i) {
                    // In the second pass, which starts at 4 with step 8, the converted pixel 1
                    // lands at x = 12.
                    const std::size_t x = static_cast<std::size_t>(pass.x + i * pass.dx);
                    std::copy_n(&converted[static_cast<std::size_t>(i) * pixelBytes], pixelBytes,
                                &line[x * pixelBytes]);
                }
            });
        }
        for (long y = 0; y < header_.height; ++y) {
            take(y, &image[static_cast<std::size_t>(y) * width * pixelBytes]);
        }
    }

private:
    void readHeader() {
        if (!chunks_.signed_()) {
            fail("Not a PNG file");
        }
        const std::optional<PngChunk> first = nextChunk();
        if (!first || first->type != "IHDR") {
            fail("Missing IHDR before IDAT");
        }
        // Comes before the other chunks are looked at, because readPalette depends on the type and
        // depth.
        readIhdr(first->data);
        std::vector<Rgba> palette;
        std::optional<Bytes> alphas;
        for (;;) {
            const std::optional<PngChunk> chunk = nextChunk();
            if (!chunk) {
                fail("the file ends before the PNG does");
            }
            if (chunk->type == "IDAT") {
                // The first IDAT has already been taken from the chunks, so its data is kept here
                // for readData() to add to.
                data_.insert(data_.end(), chunk->data.begin(), chunk->data.end());
                break;
            }
            if (chunk->type == "IEND") {
                fail("Not enough image data");
            }
            if (chunk->type == "PLTE") {
                palette = readPalette(chunk->data);
            } else if (chunk->type == "tRNS") {
                // Only noted for now and applied after the loop, when the whole palette is known.
                alphas = chunk->data;
            }
        }
        if (type_ == indexed && palette.empty()) {
            fail("Missing PLTE before IDAT");
        }
        header_.indexed = type_ == indexed;
        if (header_.indexed) {
            // An image of another type may carry a PLTE too, but its pixels don't use it, so it
            // isn't passed on.
            header_.palette = palette;
            // More alphas than entries is a broken chunk, which libpng
            // drops as a whole.
            if (alphas && alphas->size() <= palette.size()) {
                for (std::size_t i = 0; i < alphas->size(); ++i) {
                    header_.palette[i].alpha = (*alphas)[i];
                }
            }
        } else if (alphas) {
            readTransparentColour(*alphas);
        }
        headerRead_ = true;
    }

    // The next chunk whose CRC is right; a critical one whose CRC is wrong
    // is an error, an ancillary one is passed over. Nothing at the end of
    // the bytes.
    std::optional<PngChunk> nextChunk() {
        for (;;) {
            const std::optional<PngChunk> chunk = chunks_.next();
            if (!chunk) {
                if (chunks_.cutShort()) {
                    fail("the file ends before the PNG does");
                }
                return std::nullopt;
            }
            if (chunk->crcRight) {
                return chunk;
            }
            // A damaged ancillary chunk is dropped and the loop goes on; a damaged tRNS, for
            // example, leaves the image opaque.
            if (chunk->critical()) {
                fail(std::string(chunk->type) + ": CRC error");
            }
        }
    }

    void readIhdr(Bytes data) {
        if (data.size() != 13) {
            fail("IHDR: invalid");
        }
        const std::uint32_t width = big32(data.data());
        const std::uint32_t height = big32(data.data() + 4);
        depth_ = data[8];
        type_ = data[9];
        if (width == 0 || height == 0) {
            fail(width == 0 ? "Image width is zero in IHDR" : "Image height is zero in IHDR");
        }
        // Keeps both sides within a signed 32-bit number.
        if (width > 0x7fffffffu || height > 0x7fffffffu) {
            fail(width > 0x7fffffffu ? "Invalid image width in IHDR"
                                     : "Invalid image height in IHDR");
        }
        if (type_ == 1 || type_ == 5 || type_ > 6) {
            fail("Invalid color type in IHDR");
        }
        if (!depthFits(type_, depth_)) {
            fail("Invalid color type/bit depth combination in IHDR");
        }
        if (data[10] != 0) {
            fail("Unknown compression method in IHDR");
        }
        if (data[11] != 0) {
            fail("Unknown filter method in IHDR");
        }
        if (data[12] > 1) {
            fail("Unknown interlace method in IHDR");
        }
        interlaced_ = data[12] == 1;
        header_.width = width;
        header_.height = height;
    }

    // A palette's entries beyond what the bit depth can index are unused,
    // and dropped as libpng drops them.
    std::vector<Rgba> readPalette(Bytes data) const {
        // A broken palette is fatal only where the pixels are indexes into it; elsewhere it comes
        // back empty and is ignored.
        if (data.empty() || data.size() % 3 != 0 || data.size() > 3 * 256) {
            if (type_ == indexed) {
                fail("PLTE: invalid");
            }
            return {};
        }
        std::size_t entries = data.size() / 3;
        if (type_ == indexed) {
            // At depth 2 a palette of 16 entries is cut to 4. This also lowers the number of
            // alphas that readHeader() accepts.
            entries = std::min(entries, std::size_t{1} << depth_);
        }
        std::vector<Rgba> palette(entries);
        for (std::size_t i = 0; i < entries; ++i) {
            palette[i] = {data[i * 3], data[i * 3 + 1], data[i * 3 + 2], 255};
        }
        return palette;
    }

    // Grey: one 16-bit sample; colour: three. Of another length the chunk
    // is broken, and dropped; with an alpha channel it has no meaning.
    void readTransparentColour(Bytes data) {
        // The samples are kept at the file's own depth, as convertRow() compares them before any
        // widening.
        if (type_ == grey && data.size() == 2) {
            transparent_ = {big16(data.data()), 0, 0};
        } else if (type_ == rgb && data.size() == 6) {
            transparent_ = {big16(data.data()), big16(data.data() + 2), big16(data.data() + 4)};
        }
    }

    // Pixels under 8 bits are packed and the row is filled up to a whole byte: 5 grey pixels of 4
    // bits are 20 bits, so 3 bytes.
    std::size_t rowBytes(long pixels) const {
        return (static_cast<std::size_t>(pixels) * channelsOf(type_) * depth_ + 7) / 8;
    }

    // Collects the data of the remaining IDAT chunks up to IEND, since they are pieces of one
    // compressed stream and can be cut anywhere. Other chunks on the way are ignored.
    void readData() {
        for (;;) {
            const std::optional<PngChunk> chunk = nextChunk();
            if (!chunk) {
                fail("the file ends before the PNG does");
            }
            if (chunk->type == "IEND") {
                break;
            }
            if (chunk->type == "IDAT") {
                data_.insert(data_.end(), chunk->data.begin(), chunk->data.end());
            }
        }
        // The exact size of the filtered data: each row has one filter byte before its samples, so
        // 20 x 20 pixels of 8-bit RGBA need 20 * (1 + 80) = 1620 bytes. It is summed in 64 bits
        // and checked against the limit before anything is inflated.
        std::uint64_t expected = 0;
        for (const Pass& pass :
             interlaced_ ? std::span<const Pass>(adam7) : std::span<const Pass>(&wholeImage, 1)) {
            const long across = passSide(header_.width, pass.x, pass.dx);
            const long down = passSide(header_.height, pass.y, pass.dy);
            // An empty pass has no rows and no filter bytes in the data; unfilterPass() skips it
            // by the same rule, and the two must agree.
            if (across > 0 && down > 0) {
                expected += static_cast<std::uint64_t>(down) * (1 + rowBytes(across));
            }
        }
        if (expected > largestImageData) {
            fail("the image of " + std::to_string(header_.width) + " x " +
                 std::to_string(header_.height) + " is too large to read here");
        }
        // inflate() is given no interrupt source, so the look is taken just before it and again
        // just after.
        if (interrupts_.takeInterrupt() != host::Interrupt::none) {
            throw Interrupted{};
        }
        std::optional<std::vector<std::uint8_t>> inflated =
            zlib_.inflate(data_, static_cast<std::size_t>(expected));
        if (interrupts_.takeInterrupt() != host::Interrupt::none) {
            throw Interrupted{};
        }
        if (!inflated) {
            fail("IDAT: invalid compressed data");
        }
        // unfilterPass() indexes inflated_ without checking its end and relies on this test.
        if (inflated->size() < expected) {
            fail("Not enough image data");
        }
        inflated_ = std::move(*inflated);
        // The compressed bytes are no longer needed, and freeing them lowers the memory held while
        // the rows are made.
        data_.clear();
        data_.shrink_to_fit();
    }

    // The rows of one pass, unfiltered, each handed over with its place.
    template <typename Take>
    void unfilterPass(const Pass& pass, Take take) {
        const long across = passSide(header_.width, pass.x, pass.dx);
        const long down = passSide(header_.height, pass.y, pass.dy);
        if (across == 0 || down == 0) {
            return;
        }
        const std::size_t length = rowBytes(across);
        // The filters look back by whole bytes, one pixel's worth: 6 for 16-bit RGB, and 1 for
        // depths under 8, where the division gives 0.
        const std::size_t step = std::max<std::size_t>(1, channelsOf(type_) * depth_ / 8);
        // The first row of each pass has zeros above it, never the last row of the pass before.
        std::vector<std::uint8_t> previous(length, 0);
        std::vector<std::uint8_t> row(length);
        for (long i = 0; i < down; ++i) {
            const std::uint8_t filter = inflated_[used_];
            const std::uint8_t* in = &inflated_[used_ + 1];
            used_ += 1 + length;
            for (std::size_t x = 0; x < length; ++x) {
                // The left neighbour comes from row, already unfiltered, and not from in, so the
                // bytes must be done from left to right.
                const int a = x >= step ? row[x - step] : 0;
                const int b = previous[x];
                const int c = x >= step ? previous[x - step] : 0;
                int value = in[x];
                switch (filter) {
                case 0:
                    break;
                case 1:
                    value += a;
                    break;
                case 2:
                    value += b;
                    break;
                case 3:
                    // The sum is made in int, so 200 and 100 average to 150 instead of wrapping
                    // first.
                    value += (a + b) / 2;
                    break;
                case 4:
                    value += paeth(a, b, c);
                    break;
                default:
                    fail("bad adaptive filter value");
                }
                // Filters add modulo 256: 250 + 10 = 260 is stored as 4.
                row[x] = static_cast<std::uint8_t>(value);
            }
            take(pass.y + i * pass.dy, across, row.data());
            // After take, so that the finished row becomes the one above for the next; the old
            // contents left in row are overwritten byte by byte.
            std::swap(row, previous);
            // Counted across passes, so that many small ones still add up to a look.
            sinceLook_ += length;
            if (sinceLook_ >= interruptStride) {
                sinceLook_ = 0;
                if (interrupts_.takeInterrupt() != host::Interrupt::none) {
                    throw Interrupted{};
                }
            }
        }
    }

    // Sample i of a row at the file's bit depth.
    unsigned sample(const std::uint8_t* samples, std::size_t i) const {
        switch (depth_) {
        case 16:
            return big16(samples + 2 * i);
        case 8:
            return samples[i];
        default: {
            const std::size_t bit = i * static_cast<std::size_t>(depth_);
            // The first pixel sits in the top bits. At depth 2, sample 5 starts at bit 10, which
            // is bit 2 of byte 1, so the shift is 8 - 2 - 2 = 4.
            const unsigned shift = 8 - depth_ - static_cast<unsigned>(bit % 8);
            return (samples[bit / 8] >> shift) & ((1u << depth_) - 1);
        }
        }
    }

    // A sample widened or rounded to 8 bits, as libpng's expansion and its
    // scaling of 16 bits do.
    std::uint8_t eightBits(unsigned value) const {
        switch (depth_) {
        case 16:
            // Rounds to the nearest value and doesn't just drop the low byte: 65535 gives 255 and
            // 32896 gives 128. The largest product still fits in 32 bits.
            return static_cast<std::uint8_t>((value * 255 + 32895) >> 16);
        case 8:
            return static_cast<std::uint8_t>(value);
        default:
            // Stretches the range so that the top value becomes 255: at depth 2 the values 0 to 3
            // give 0, 85, 170 and 255.
            return static_cast<std::uint8_t>(value * 255 / ((1u << depth_) - 1));
        }
    }

    void convertRow(const std::uint8_t* samples, long pixels, std::uint8_t* out) const {
        const std::size_t count = static_cast<std::size_t>(pixels);
        // Indexes are only unpacked, not stretched, or they would point at other palette entries.
        if (header_.indexed) {
            for (std::size_t x = 0; x < count; ++x) {
                out[x] = static_cast<std::uint8_t>(sample(samples, x));
            }
            return;
        }
        const int channels = channelsOf(type_);
        for (std::size_t x = 0; x < count; ++x) {
            std::array<unsigned, 4> s{};
            for (int k = 0; k < channels; ++k) {
                s[static_cast<std::size_t>(k)] = sample(samples, x * channels + k);
            }
            std::uint8_t* pixel = out + 4 * x;
            bool clear = false;
            switch (type_) {
            case grey:
                pixel[0] = pixel[1] = pixel[2] = eightBits(s[0]);
                pixel[3] = 255;
                // Compares the raw sample, since different 16-bit values can round to one 8-bit
                // value: 256 and 257 both become 1, yet only the exact one is transparent.
                clear = transparent_ && s[0] == (*transparent_)[0];
                break;
            case greyAlpha:
                pixel[0] = pixel[1] = pixel[2] = eightBits(s[0]);
                pixel[3] = eightBits(s[1]);
                break;
            case rgb:
                for (int k = 0; k < 3; ++k) {
                    pixel[k] = eightBits(s[static_cast<std::size_t>(k)]);
                }
                pixel[3] = 255;
                clear = transparent_ && s[0] == (*transparent_)[0] && s[1] == (*transparent_)[1] &&
                        s[2] == (*transparent_)[2];
                break;
            // Only RGBA comes here: indexed rows have returned above, and readIhdr() refuses types
            // outside the enum.
            default:
                for (int k = 0; k < 4; ++k) {
                    pixel[k] = eightBits(s[static_cast<std::size_t>(k)]);
                }
                break;
            }
            if (clear) {
                pixel[3] = 0;
            }
        }
    }

    PngChunks chunks_;
    const ZlibStreams& zlib_;
    host::InterruptSource& interrupts_;
    bool headerRead_ = false;
    int depth_ = 0;
    int type_ = 0;
    bool interlaced_ = false;
    RasterHeader header_;
    std::optional<std::array<unsigned, 3>> transparent_;
    std::vector<std::uint8_t> data_;
    std::vector<std::uint8_t> inflated_;
    // Where the next row's filter byte lies in inflated_; it carries on from pass to pass.
    std::size_t used_ = 0;
    std::size_t sinceLook_ = 0;
};

}  // namespace

// Nothing is parsed yet, so a broken file throws at the first header() or rows(), not here.
std::unique_ptr<RasterSource> pngReader(std::span<const std::uint8_t> bytes,
                                        const ZlibStreams& zlib,
                                        host::InterruptSource& interrupts) {
    return std::make_unique<PngReader>(bytes, zlib, interrupts);
}

}  // namespace picture_tools::page
