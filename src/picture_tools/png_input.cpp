// Reading PNGs with libpng, a row at a time, into cells.
//
// libpng reports failures by a long jump. The functions that it may jump
// out of hold nothing that needs cleaning up (the buffers belong to the
// Decoder object), and each jump lands in the function that set it.
#include "picture_tools/png_input.h"

#include "console/files/file_system.h"
#include "console/screen/palette.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace picture_tools {

namespace {

namespace fs = console::file_system;

// An interlaced PNG must be held whole while its passes come in: at most
// this many bytes of it.
constexpr std::size_t largestInterlacedBytes = 64 * 1024 * 1024;
// Chunks that a picture does not need, skipped unread, so that a
// compressed text or colour profile takes neither memory nor time.
constexpr png_byte ignoredChunks[] =
    "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0"
    "tEXt\0tIME\0zTXt";
constexpr int ignoredChunkCount = 17;
constexpr png_alloc_size_t largestChunk = 1024 * 1024;
// Alpha below this is a transparent pixel: an empty cell.
constexpr int opaqueAlpha = 128;

struct ReadState {
    int fd = -1;
    host::InterruptSource* interrupts = nullptr;
    bool interrupted = false;
    std::array<png_byte, 16384> buffer{};
    std::size_t position = 0;
    std::size_t length = 0;
    char message[200] = {};
};

void onError(png_structp png, png_const_charp message) {
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void onRead(png_structp png, png_bytep data, size_t wanted) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    while (wanted > 0) {
        if (state->position == state->length) {
            if (state->interrupts->takeInterrupt() != host::Interrupt::none) {
                state->interrupted = true;
                png_error(png, "interrupted");
            }
            const ssize_t got = ::read(state->fd, state->buffer.data(), state->buffer.size());
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                png_error(png, "the file cannot be read");
            }
            if (got == 0) {
                png_error(png, "the file ends before the PNG does");
            }
            state->position = 0;
            state->length = static_cast<std::size_t>(got);
        }
        const std::size_t taken = std::min(wanted, state->length - state->position);
        std::memcpy(data, state->buffer.data() + state->position, taken);
        state->position += taken;
        data += taken;
        wanted -= taken;
    }
}

struct Header {
    long width = 0;
    long height = 0;
    bool indexes = false;  // read by index: the palette is the VGA palette
};

bool isVgaPalette(png_const_colorp palette, int entries) {
    const auto& vga = console::defaultPalette();
    for (int i = 0; i < entries; ++i) {
        if (!isWidening(palette[i].red, vga[i * 3]) ||
            !isWidening(palette[i].green, vga[i * 3 + 1]) ||
            !isWidening(palette[i].blue, vga[i * 3 + 2])) {
            return false;
        }
    }
    return true;
}

// One PNG file being read: its libpng state and its pixel buffer.
class Decoder {
public:
    Decoder(const std::string& path, host::InterruptSource& interrupts) {
        fd_ = fs::Descriptor(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
        if (!fd_.valid()) {
            throw ToolError(std::string("cannot open it: ") + std::strerror(errno));
        }
        state_.fd = fd_.get();
        state_.interrupts = &interrupts;
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state_, onError, onWarning);
        info_ = png_ != nullptr ? png_create_info_struct(png_) : nullptr;
        if (info_ == nullptr) {
            png_destroy_read_struct(&png_, nullptr, nullptr);
            throw ToolError("cannot read the PNG: out of memory");
        }
        png_set_read_fn(png_, &state_, onRead);
        // Any size that PNG allows is read as far as its header, so that a
        // wrong size can be named; the callers refuse it before the pixels.
        png_set_user_limits(png_, 0x7fffffff, 0x7fffffff);
        png_set_chunk_malloc_max(png_, largestChunk);
        png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
        png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, ignoredChunks, ignoredChunkCount);
    }
    ~Decoder() { png_destroy_read_struct(&png_, &info_, nullptr); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    Header header() {
        if (!readInfo()) {
            failed();
        }
        return header_;
    }

    // Each row in turn: width indexes, or width quadruples of red, green,
    // blue and alpha, 8 bits each.
    void rows(const std::function<void(long y, const png_byte* row)>& take) {
        int passes = 0;
        png_size_t rowBytes = 0;
        if (!prepare(passes, rowBytes)) {
            failed();
        }
        const std::size_t pixelBytes = header_.indexes ? 1 : 4;
        if (rowBytes != static_cast<png_size_t>(header_.width) * pixelBytes) {
            throw ToolError("cannot read the PNG: unexpected row layout");
        }
        const std::size_t height = static_cast<std::size_t>(header_.height);
        if (passes > 1) {
            if (rowBytes * height > largestInterlacedBytes) {
                throw ToolError("an interlaced PNG of " + std::to_string(header_.width) + " x " +
                                std::to_string(header_.height) +
                                " is too large to hold; save it without interlacing");
            }
            pixels_.resize(rowBytes * height);
            rowPointers_.resize(height);
            for (std::size_t y = 0; y < height; ++y) {
                rowPointers_[y] = pixels_.data() + y * rowBytes;
            }
        } else {
            pixels_.resize(rowBytes);
        }
        if (!readRows(passes, rowBytes, take)) {
            failed();
        }
    }

private:
    [[noreturn]] void failed() {
        if (state_.interrupted) {
            throw Interrupted{};
        }
        throw ToolError(std::string("cannot read the PNG: ") + state_.message);
    }

    bool readInfo() {
        if (setjmp(png_jmpbuf(png_))) {
            return false;
        }
        png_read_info(png_, info_);
        header_.width = png_get_image_width(png_, info_);
        header_.height = png_get_image_height(png_, info_);
        png_colorp palette = nullptr;
        int entries = 0;
        header_.indexes = png_get_color_type(png_, info_) == PNG_COLOR_TYPE_PALETTE &&
                          png_get_PLTE(png_, info_, &palette, &entries) != 0 &&
                          isVgaPalette(palette, entries);
        return true;
    }

    bool prepare(int& passes, png_size_t& rowBytes) {
        if (setjmp(png_jmpbuf(png_))) {
            return false;
        }
        if (header_.indexes) {
            png_set_packing(png_);
        } else {
            // Palette to RGB, grey of 1, 2 or 4 bits to 8, a tRNS chunk to
            // alpha; 16-bit samples to 8 with rounding; grey to RGB; and
            // opaque alpha where there is none.
            png_set_expand(png_);
            png_set_scale_16(png_);
            png_set_gray_to_rgb(png_);
            png_set_add_alpha(png_, 0xFF, PNG_FILLER_AFTER);
        }
        passes = png_set_interlace_handling(png_);
        png_read_update_info(png_, info_);
        rowBytes = png_get_rowbytes(png_, info_);
        return true;
    }

    bool readRows(int passes, png_size_t rowBytes,
                  const std::function<void(long y, const png_byte* row)>& take) {
        if (setjmp(png_jmpbuf(png_))) {
            return false;
        }
        if (passes > 1) {
            png_read_image(png_, rowPointers_.data());
            for (long y = 0; y < header_.height; ++y) {
                take(y, rowPointers_[static_cast<std::size_t>(y)]);
            }
        } else {
            for (long y = 0; y < header_.height; ++y) {
                png_read_row(png_, pixels_.data(), nullptr);
                take(y, pixels_.data());
            }
        }
        (void)rowBytes;
        png_read_end(png_, nullptr);
        return true;
    }

    fs::Descriptor fd_;
    ReadState state_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    Header header_;
    std::vector<png_byte> pixels_;  // one row, or the whole image when interlaced
    std::vector<png_bytep> rowPointers_;
};

std::uint32_t pixelValue(const png_byte* pixel, bool indexes) {
    if (indexes) {
        return pixel[0];
    }
    if (pixel[3] < opaqueAlpha) {
        return 0;  // every transparent pixel alike
    }
    return (std::uint32_t{pixel[0]} << 24) | (std::uint32_t{pixel[1]} << 16) |
           (std::uint32_t{pixel[2]} << 8) | pixel[3];
}

// The cells of one band of pictures (a row of them across the image), each
// cell the value of its block, checked to be the same all over the block.
class BlockGrid {
public:
    BlockGrid(long width, int scale, bool indexes)
        : scale_(scale),
          indexes_(indexes),
          cellsAcross_(width / scale),
          cells_(static_cast<std::size_t>(cellsAcross_) * pictureSide) {}

    // Takes image row y; false when a pixel differs from its block.
    bool take(long y, const png_byte* row) {
        const long cellRow = (y / scale_) % pictureSide;
        const bool blockTop = y % scale_ == 0;
        const std::size_t pixelBytes = indexes_ ? 1 : 4;
        std::uint32_t* cells = &cells_[static_cast<std::size_t>(cellRow * cellsAcross_)];
        for (long cell = 0; cell < cellsAcross_; ++cell) {
            const png_byte* block = row + static_cast<std::size_t>(cell * scale_) * pixelBytes;
            const std::uint32_t value = pixelValue(block, indexes_);
            if (blockTop) {
                cells[cell] = value;
            } else if (cells[cell] != value) {
                return mismatch(y, cell);
            }
            for (int x = 1; x < scale_; ++x) {
                if (pixelValue(block + x * pixelBytes, indexes_) != value) {
                    return mismatch(y, cell);
                }
            }
        }
        return true;
    }

    bool bandDone(long y) const { return (y + 1) % (pictureSide * scale_) == 0; }
    long picturesAcross() const { return cellsAcross_ / pictureSide; }
    // The 400 values of picture column across the band.
    std::array<std::uint32_t, cellCount> picture(long across) const {
        std::array<std::uint32_t, cellCount> values{};
        for (int row = 0; row < pictureSide; ++row) {
            for (int column = 0; column < pictureSide; ++column) {
                values[row * pictureSide + column] = cells_[static_cast<std::size_t>(
                    row * cellsAcross_ + across * pictureSide + column)];
            }
        }
        return values;
    }
    // Where the first block that was not of one colour stands.
    long badRow() const { return badRow_; }
    long badCell() const { return badCell_; }

private:
    bool mismatch(long y, long cell) {
        badRow_ = y / scale_;
        badCell_ = cell;
        return false;
    }

    int scale_;
    bool indexes_;
    long cellsAcross_;
    std::vector<std::uint32_t> cells_;
    long badRow_ = 0;
    long badCell_ = 0;
};

const ColourMatcher& matcherFor(Metric metric) {
    // Built once each: constant tables, shared by every input of a run.
    static const ColourMatcher oklab(Metric::oklab);
    static const ColourMatcher lab(Metric::lab);
    static const ColourMatcher rgb(Metric::rgb);
    switch (metric) {
    case Metric::lab:
        return lab;
    case Metric::rgb:
        return rgb;
    case Metric::oklab:
        break;
    }
    return oklab;
}

std::string hexColour(std::uint32_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", (value >> 24) & 0xFF, (value >> 16) & 0xFF,
                  (value >> 8) & 0xFF);
    return text;
}

std::string distanceText(double distance) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", distance);
    return text;
}

// Block values to palette indexes.
class CellMapper {
public:
    CellMapper(bool indexes, const ColourChoice& choice, Approximation& approximation)
        : indexes_(indexes), choice_(choice), approximation_(approximation) {
        approximation_.byColour = !indexes;
    }

    Colours map(const std::array<std::uint32_t, cellCount>& values, const std::string& where) {
        Colours colours{};
        for (int cell = 0; cell < cellCount; ++cell) {
            colours[cell] = colourOf(values[cell], cell, where);
        }
        approximation_.pixels += cellCount;
        return colours;
    }

private:
    std::uint8_t colourOf(std::uint32_t value, int cell, const std::string& where) {
        if (indexes_) {
            return static_cast<std::uint8_t>(value);
        }
        if (value == 0) {
            return 0;
        }
        const ColourMatcher& matcher = matcherFor(choice_.metric);
        const Rgb rgb{static_cast<std::uint8_t>(value >> 24),
                      static_cast<std::uint8_t>(value >> 16),
                      static_cast<std::uint8_t>(value >> 8)};
        if (const std::optional<std::uint8_t> exact = matcher.exact(rgb)) {
            return *exact;
        }
        auto found = nearest_.find(value);
        if (found == nearest_.end()) {
            found = nearest_.emplace(value, matcher.nearest(rgb)).first;
        }
        const ColourMatcher::Nearest& nearest = found->second;
        if (choice_.exact) {
            throw ToolError(where + "pixel (row " + std::to_string(cell / pictureSide + 1) +
                            ", column " + std::to_string(cell % pictureSide + 1) + ") is " +
                            hexColour(value) + ", which no colour of the palette is (--exact); " +
                            "the nearest is colour " + std::to_string(nearest.index) + " at " +
                            std::string(metricName(choice_.metric)) + " distance " +
                            distanceText(nearest.distance));
        }
        ++approximation_.approximated;
        approximation_.largestDistance = std::max(approximation_.largestDistance, nearest.distance);
        return nearest.index;
    }

    bool indexes_;
    const ColourChoice& choice_;
    Approximation& approximation_;
    std::unordered_map<std::uint32_t, ColourMatcher::Nearest> nearest_;
};

std::string sizeText(long width, long height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Reads the rows into the grid, handing over each band of pictures as it
// is complete.
void readBlocks(Decoder& decoder, const Header& header, int scale,
                const std::function<void(const BlockGrid&)>& takeBand,
                const std::function<std::string(const BlockGrid&)>& notUniform) {
    BlockGrid grid(header.width, scale, header.indexes);
    decoder.rows([&](long y, const png_byte* row) {
        if (!grid.take(y, row)) {
            throw ToolError(notUniform(grid));
        }
        if (grid.bandDone(y)) {
            takeBand(grid);
        }
    });
}

}  // namespace

Colours readPngPicture(const std::string& path, const ColourChoice& choice,
                       host::InterruptSource& interrupts, Approximation& approximation) {
    Decoder decoder(path, interrupts);
    const Header header = decoder.header();
    const long side = header.width;
    if (header.width != header.height || side % pictureSide != 0 ||
        side / pictureSide > largestScale) {
        throw ToolError("the image is " + sizeText(header.width, header.height) +
                        "; a picture is 20 x 20, or 20N x 20N made of N x N blocks (N up to " +
                        std::to_string(largestScale) + ")");
    }
    const int scale = static_cast<int>(side / pictureSide);
    CellMapper mapper(header.indexes, choice, approximation);
    Colours colours{};
    readBlocks(
        decoder, header, scale,
        [&](const BlockGrid& grid) { colours = mapper.map(grid.picture(0), ""); },
        [&](const BlockGrid& grid) {
            return "the image is " + sizeText(header.width, header.height) + " but not made of " +
                   sizeText(scale, scale) + " blocks of one colour (the block of row " +
                   std::to_string(grid.badRow() + 1) + ", column " +
                   std::to_string(grid.badCell() + 1) + " is not)";
        });
    return colours;
}

std::vector<Colours> readPngSheet(const std::string& path, int scale, const ColourChoice& choice,
                                  host::InterruptSource& interrupts, Approximation& approximation) {
    Decoder decoder(path, interrupts);
    const Header header = decoder.header();
    const long tile = long{pictureSide} * scale;
    const std::string scaleNote = scale > 1 ? " (--scale " + std::to_string(scale) + ")" : "";
    if (header.width % tile != 0 || header.height % tile != 0) {
        throw ToolError("the image is " + sizeText(header.width, header.height) +
                        ", which is no whole number of " + sizeText(tile, tile) + " pictures" +
                        scaleNote);
    }
    if (header.width > largestSheetSide || header.height > largestSheetSide ||
        header.width * header.height > largestSheetPixels ||
        (header.width / tile) * (header.height / tile) > largestSheetPictures) {
        throw ToolError("the image is " + sizeText(header.width, header.height) +
                        "; a sheet is at most " + std::to_string(largestSheetSide) +
                        " pixels a side, " + std::to_string(largestSheetPixels) + " pixels and " +
                        std::to_string(largestSheetPictures) + " pictures");
    }
    CellMapper mapper(header.indexes, choice, approximation);
    std::vector<Colours> pictures;
    readBlocks(
        decoder, header, scale,
        [&](const BlockGrid& grid) {
            for (long across = 0; across < grid.picturesAcross(); ++across) {
                const std::string where = "picture " + std::to_string(pictures.size() + 1) + ": ";
                pictures.push_back(mapper.map(grid.picture(across), where));
            }
        },
        [&](const BlockGrid& grid) {
            const std::size_t number = pictures.size() + grid.badCell() / pictureSide + 1;
            return "picture " + std::to_string(number) + " is not made of " +
                   sizeText(scale, scale) + " blocks of one colour" + scaleNote +
                   " (the block of row " + std::to_string(grid.badRow() % pictureSide + 1) +
                   ", column " + std::to_string(grid.badCell() % pictureSide + 1) + " is not)";
        });
    return pictures;
}

}  // namespace picture_tools
