// Indexed PNGs: 8 bits a pixel, a palette of all 256 entries in index
// order, each 6-bit component widened to 8 bits as (v << 2) | (v >> 4), so
// that 63 is 255. The screen snapshots and every PNG the tools write are
// made here.
#pragma once

#include "picture_tools/picture.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace picture_tools {

// How zlib packs the rows. The default is the fastest for the tools'
// pictures (png_output.cpp says what was measured; bench/png_settings_bench
// measures it again); the others are there to be compared.
struct PngCompression {
    enum class Strategy { standard, filtered, runLength };
    enum class RowFilter { none, sub, up, chosenByRow };
    int level = 3;        // zlib's 1 (fastest) to 9 (smallest)
    int memoryLevel = 2;  // zlib's 1 to 9
    Strategy strategy = Strategy::standard;
    RowFilter filter = RowFilter::none;
};

struct IndexedImage {
    int width = 0;
    int height = 0;
    const std::uint8_t* palette = nullptr;  // 256 x red, green, blue of 6 bits
    bool transparentZero = false;           // a tRNS chunk makes index 0 transparent
    // Fills row y (0 at the top) with width palette indexes.
    std::function<void(int y, std::uint8_t* row)> fillRow;
    PngCompression compression;
};

// The bytes of the PNG file; throws ToolError when it cannot be made.
// Rows are made one at a time, so a large image needs one row of memory.
std::string encodeIndexedPng(const IndexedImage& image);

// A picture as a PNG of 20 x 20 pixels, or 20N x 20N with each cell an
// N x N block (scale N).
std::string picturePng(const Colours& colours, int scale, bool transparentZero);

}  // namespace picture_tools
