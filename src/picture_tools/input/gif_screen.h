// A GIF's first frame where it stands on the logical screen, as the rows
// of the image: both GIF readers (giflib's, and the page's own, which has
// no library) decode a frame and hand it over through this, so that the
// two place it alike. The image is the screen, grown to hold a frame that
// reaches past it; whatever of it the frame leaves is the transparent
// index, else index 0 when the colour table is the VGA palette (colour 0),
// else a transparent pixel, the rows then going by colour.
#pragma once

#include "picture_tools/input/raster.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace picture_tools {

class GifScreen {
public:
    // The frame of width x height at (left, top); table is its colour table
    // (local, else global), whose alpha already says which entry is the
    // transparent index (negative: none). Sizes the frame's pixels.
    void place(long screenWidth, long screenHeight, long left, long top, long width, long height,
               std::vector<Rgba> table, int transparent);

    const RasterHeader& header() const { return header_; }

    // The frame's indexes, width x height from the top, for the reader to
    // fill after place.
    std::vector<std::uint8_t>& framePixels() { return pixels_; }

    // The image's rows. Throws ToolError for a frame's index past the end
    // of a table that goes by colour.
    void rows(const std::function<void(long y, const std::uint8_t* row)>& take) const;

private:
    struct Frame {
        long left = 0;
        long top = 0;
        long width = 0;
        long height = 0;
    };

    RasterHeader header_;
    Frame frame_;
    std::vector<std::uint8_t> pixels_;  // the frame's indexes
    std::uint8_t fill_ = 0;             // the screen around the frame, read by index
    std::vector<Rgba> colours_;         // the colour table, when read by colour
};

// The rows of a frame of the height in the order the file holds them: from
// the top, or for an interlaced frame in its four passes.
void forEachGifRow(long height, bool interlaced, const std::function<void(long y)>& visit);

}  // namespace picture_tools
