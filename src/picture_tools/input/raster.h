// An image as its decoder hands it over, whatever the format: the size,
// the palette when the pixels are indexes, then the rows from the top, one
// at a time. libpng gives the rows of a PNG as it decodes them, so a large
// sheet takes one row of memory; the other formats are decoded whole by
// SDL2_image and handed over row by row the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace picture_tools {

// 8-bit components; alpha 255 is opaque.
struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
};

struct RasterHeader {
    long width = 0;
    long height = 0;
    // Rows are palette indexes, one byte a pixel, into palette (whose
    // alpha carries the file's transparency: a tRNS chunk, a GIF's
    // transparent index). Otherwise four bytes a pixel: red, green, blue,
    // alpha.
    bool indexed = false;
    std::vector<Rgba> palette;
};

class RasterSource {
public:
    virtual ~RasterSource() = default;

    // Reads as far as the size and the palette. Throws ToolError, or
    // Interrupted.
    virtual RasterHeader header() = 0;

    // Hands over each row in turn, from the top; take may throw, which
    // stops the reading. Throws ToolError, or Interrupted.
    virtual void rows(const std::function<void(long y, const std::uint8_t* row)>& take) = 0;
};

}  // namespace picture_tools
