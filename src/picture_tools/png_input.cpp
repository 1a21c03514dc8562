// The rows of a PNG into cells: each cell the value of its N x N block,
// checked to be the same all over the block, and the values into palette
// colours.
#include "picture_tools/png_input.h"

#include "picture_tools/png_decoder.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace picture_tools {

namespace {

// Alpha below this is a transparent pixel: an empty cell.
constexpr int opaqueAlpha = 128;

using Header = PngDecoder::Header;

// Packs red, green, blue and alpha from the high byte down, so a block is compared with one
// integer test. An opaque pixel keeps an alpha of at least 128 in the low byte, so it is never 0:
// black at full alpha is 0x000000FF, and 0 is left to mean transparent. Alpha counts in the
// comparison, so the same colour at alpha 200 and at 255 gives two values.
std::uint32_t pixelValue(const std::uint8_t* pixel, bool indexes) {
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
    // The width must be a whole number of pictures, which both readers check before they start;
    // otherwise the division would drop the pixels at the right edge.
    BlockGrid(long width, int scale, bool indexes)
        : scale_(scale),
          indexes_(indexes),
          cellsAcross_(width / scale),
          cells_(static_cast<std::size_t>(cellsAcross_) * pictureSide) {}

    // Takes image row y; false when a pixel differs from its block.
    bool take(long y, const std::uint8_t* row) {
        // Wraps every 20 cell rows, so each band overwrites the one before it. With scale 3, row
        // 61 is in cell row 20 of the image, which is row 0 of the second band.
        const long cellRow = (y / scale_) % pictureSide;
        // The first pixel row of a block sets the cell's value and the later ones are compared
        // with it, so rows have to arrive from the top down.
        const bool blockTop = y % scale_ == 0;
        const std::size_t pixelBytes = indexes_ ? 1 : 4;
        std::uint32_t* cells = &cells_[static_cast<std::size_t>(cellRow * cellsAcross_)];
        for (long cell = 0; cell < cellsAcross_; ++cell) {
            const std::uint8_t* block = row + static_cast<std::size_t>(cell * scale_) * pixelBytes;
            const std::uint32_t value = pixelValue(block, indexes_);
            if (blockTop) {
                cells[cell] = value;
            } else if (cells[cell] != value) {
                return mismatch(y, cell);
            }
            // Starts at 1 because pixel 0 gave the value. At scale 1 the loop does not run and
            // every row is a block top, so no mismatch can arise.
            for (int x = 1; x < scale_; ++x) {
                if (pixelValue(block + x * pixelBytes, indexes_) != value) {
                    return mismatch(y, cell);
                }
            }
        }
        return true;
    }

    // With scale 3 a band is 60 rows, complete after rows 59, 119 and so on. The image height must
    // be a multiple of that, or the last band would never be handed over.
    bool bandDone(long y) const { return (y + 1) % (pictureSide * scale_) == 0; }
    long picturesAcross() const { return cellsAcross_ / pictureSide; }
    // The 400 values of picture column across the band.
    std::array<std::uint32_t, cellCount> picture(long across) const {
        // Returned as a copy, since the grid's cells are overwritten by the next band.
        std::array<std::uint32_t, cellCount> values{};
        for (int row = 0; row < pictureSide; ++row) {
            for (int column = 0; column < pictureSide; ++column) {
                // A grid row runs across all the pictures of the band. With three pictures across
                // (60 cells), row 2, column 5 of picture 1 is 2 * 60 + 20 + 5 = 145.
                values[row * pictureSide + column] = cells_[static_cast<std::size_t>(
                    row * cellsAcross_ + across * pictureSide + column)];
            }
        }
        return values;
    }
    // Where the first block that was not of one colour stands.
    long badRow() const { return badRow_; }
    // Both numbers count from 0 over the whole image, not within a picture or band, and mean
    // something only after take has returned false.
    long badCell() const { return badCell_; }

private:
    // Returns false so that take can record the place and fail in one statement.
    bool mismatch(long y, long cell) {
        badRow_ = y / scale_;
        badCell_ = cell;
        return false;
    }

    int scale_;
    bool indexes_;
    // Has to stay declared before cells_, whose size is computed from it: members are initialised
    // in the order of declaration.
    long cellsAcross_;
    std::vector<std::uint32_t> cells_;
    long badRow_ = 0;
    long badCell_ = 0;
};

// The first call builds all three matchers, whichever metric is asked for. Only colourOf calls it,
// so an image read by index never pays for them.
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
    // Exactly enough for the # sign, six digits and the closing zero. Alpha, the low byte, is left
    // out: 0xFF8000FF gives #ff8000.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", (value >> 24) & 0xFF, (value >> 16) & 0xFF,
                  (value >> 8) & 0xFF);
    return text;
}

std::string distanceText(double distance) {
    char text[32];
    // Four significant digits, so small distances stay readable: 0.0123456 becomes 0.01235.
    std::snprintf(text, sizeof text, "%.4g", distance);
    return text;
}

// Block values to palette indexes.
class CellMapper {
public:
    // Keeps references to the choice and the approximation, so both must outlive the mapper. One
    // mapper serves a whole input, which lets the pictures of a sheet share the nearest colours
    // already found.
    CellMapper(bool indexes, const ColourChoice& choice, Approximation& approximation)
        : indexes_(indexes), choice_(choice), approximation_(approximation) {
        approximation_.byColour = !indexes;
    }

    Colours map(const std::array<std::uint32_t, cellCount>& values, const std::string& where) {
        Colours colours{};
        for (int cell = 0; cell < cellCount; ++cell) {
            colours[cell] = colourOf(values[cell], cell, where);
        }
        // Added to rather than set, so the count grows over the pictures of a sheet. A picture
        // that throws on the way is not counted.
        approximation_.pixels += cellCount;
        return colours;
    }

private:
    std::uint8_t colourOf(std::uint32_t value, int cell, const std::string& where) {
        if (indexes_) {
            // Loses nothing, since pixelValue took the index from a single byte. The metric and
            // the exact setting play no part here.
            return static_cast<std::uint8_t>(value);
        }
        if (value == 0) {
            return 0;
        }
        const ColourMatcher& matcher = matcherFor(choice_.metric);
        // Each cast keeps the low 8 bits of the shifted value: for 0x112233FF, a shift by 16
        // leaves 0x1122 and the cast 0x22, the green.
        const Rgb rgb{static_cast<std::uint8_t>(value >> 24),
                      static_cast<std::uint8_t>(value >> 16),
                      static_cast<std::uint8_t>(value >> 8)};
        // An exact colour returns here, before the counters, so it never adds to the approximated
        // pixels.
        if (const std::optional<std::uint8_t> exact = matcher.exact(rgb)) {
            return *exact;
        }
        // The search for the nearest colour runs once per distinct value; further cells of that
        // value take the stored result.
        auto found = nearest_.find(value);
        if (found == nearest_.end()) {
            found = nearest_.emplace(value, matcher.nearest(rgb)).first;
        }
        const ColourMatcher::Nearest& nearest = found->second;
        // Tested only after the nearest colour is known, because the message names it. Rows and
        // columns are told from 1: cell 45 is row 3, column 6.
        if (choice_.exact) {
            throw ToolError(where + "pixel (row " + std::to_string(cell / pictureSide + 1) +
                            ", column " + std::to_string(cell % pictureSide + 1) + ") is " +
                            hexColour(value) + ", which no colour of the palette is (--exact); " +
                            "the nearest is colour " + std::to_string(nearest.index) + " at " +
                            std::string(metricName(choice_.metric)) + " distance " +
                            distanceText(nearest.distance));
        }
        // Counts cells, not distinct colours: a colour approximated in 30 cells adds 30.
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
void readBlocks(PngDecoder& decoder, const Header& header, int scale,
                const std::function<void(const BlockGrid&)>& takeBand,
                const std::function<std::string(const BlockGrid&)>& notUniform) {
    BlockGrid grid(header.width, scale, header.indexes);
    decoder.rows([&](long y, const std::uint8_t* row) {
        // The failed take has just recorded the bad block, which notUniform reads from the grid to
        // word its message.
        if (!grid.take(y, row)) {
            throw ToolError(notUniform(grid));
        }
        // The callback must take what it needs before it returns, since the next row starts to
        // overwrite the band.
        if (grid.bandDone(y)) {
            takeBand(grid);
        }
    });
}

}  // namespace

Colours readPngPicture(const std::string& path, const ColourChoice& choice,
                       host::InterruptSource& interrupts, Approximation& approximation) {
    PngDecoder decoder(path, interrupts);
    const Header header = decoder.header();
    // The image must be square, so checking the width covers the height too. A side of 60 gives
    // scale 3; 30 is refused as no multiple of 20, and 1300 because its scale would be 65.
    const long side = header.width;
    if (header.width != header.height || side % pictureSide != 0 ||
        side / pictureSide > largestScale) {
        throw ToolError("the image is " + sizeText(header.width, header.height) +
                        "; a picture is 20 x 20, or 20N x 20N made of N x N blocks (N up to " +
                        std::to_string(largestScale) + ")");
    }
    const int scale = static_cast<int>(side / pictureSide);
    CellMapper mapper(header.indexes, choice, approximation);
    // Filled by the band callback, which runs once: the image is one picture wide and one band
    // high, so picture 0 is the only one.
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
    PngDecoder decoder(path, interrupts);
    const Header header = decoder.header();
    // Pixels along one side of an enlarged picture: with scale 2 it is 40, so a width of 120 holds
    // three pictures and 100 is refused.
    const long tile = long{pictureSide} * scale;
    const std::string scaleNote = scale > 1 ? " (--scale " + std::to_string(scale) + ")" : "";
    if (header.width % tile != 0 || header.height % tile != 0) {
        throw ToolError("the image is " + sizeText(header.width, header.height) +
                        ", which is no whole number of " + sizeText(tile, tile) + " pictures" +
                        scaleNote);
    }
    // The picture limit is needed beside the pixel limit: at scale 1 a picture is only 400 pixels,
    // so 65536 of them take 26214400 pixels, far below the limit of 2^30.
    if (header.width > largestSheetSide || header.height > largestSheetSide ||
        header.width * header.height > largestSheetPixels ||
        (header.width / tile) * (header.height / tile) > largestSheetPictures) {
        throw ToolError("the image is " + sizeText(header.width, header.height) +
                        "; a sheet is at most " + std::to_string(largestSheetSide) +
                        " pixels a side, " + std::to_string(largestSheetPixels) + " pixels and " +
                        std::to_string(largestSheetPictures) + " pictures");
    }
    CellMapper mapper(header.indexes, choice, approximation);
    // Also serves as the counter: its size plus 1 is the number of the next picture in error
    // messages.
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
            // Pictures are added only when their band is complete, so the size counts those of the
            // bands above. With three across, a bad cell 25 in the second band gives 3 + 1 + 1 =
            // 5.
            const std::size_t number = pictures.size() + grid.badCell() / pictureSide + 1;
            return "picture " + std::to_string(number) + " is not made of " +
                   sizeText(scale, scale) + " blocks of one colour" + scaleNote +
                   " (the block of row " + std::to_string(grid.badRow() % pictureSide + 1) +
                   ", column " + std::to_string(grid.badCell() % pictureSide + 1) + " is not)";
        });
    return pictures;
}

}  // namespace picture_tools
