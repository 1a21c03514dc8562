// The frame on its screen, and the four passes of an interlaced frame.
#include "picture_tools/input/gif_screen.h"

#include "picture_tools/colours/pixel_values.h"
#include "picture_tools/picture.h"

#include <algorithm>
#include <string>

namespace picture_tools {

// Sets a decoded GIF frame on its logical screen and gives out the finished image row by row. The
// reader calls place first, which settles the image size, the palette and how the surroundings are
// shown; it then fills framePixels, and rows reads them back. Either header_.palette holds the
// colour table and rows hands out one index a pixel, or the table has moved to colours_ and rows
// hands out four bytes a pixel. That choice matters only when the frame leaves part of the image
// uncovered. forEachGifRow tells a reader which row comes next in the file.
void GifScreen::place(long screenWidth, long screenHeight, long left, long top, long width,
                      long height, std::vector<Rgba> table, int transparent) {
    frame_ = {left, top, width, height};
    header_.width = std::max(screenWidth, left + width);
    header_.height = std::max(screenHeight, top + height);
    header_.indexed = true;
    header_.palette = std::move(table);
    if (width != header_.width || height != header_.height) {
        if (transparent >= 0 && static_cast<std::size_t>(transparent) < header_.palette.size()) {
            fill_ = static_cast<std::uint8_t>(transparent);
        } else if (!isVgaPalette(header_.palette)) {
            // No entry stands for nothing: the rows go as colours.
            colours_ = std::move(header_.palette);
            header_.palette.clear();
            header_.indexed = false;
        }
        // else: index 0, which on the VGA palette is colour 0.
    }
    pixels_.resize(static_cast<std::size_t>(width * height));
}

void GifScreen::rows(const std::function<void(long y, const std::uint8_t* row)>& take) const {
    // A frame that covers the image needs no fill, and place has then kept it indexed, so its rows
    // are handed out straight from pixels_ without a copy.
    if (frame_.width == header_.width && frame_.height == header_.height) {
        for (long y = 0; y < header_.height; ++y) {
            take(y, &pixels_[static_cast<std::size_t>(y * frame_.width)]);
        }
        return;
    }
    // The screen around the frame: the fill index, or transparent
    // pixels when the image goes by colour.
    const std::size_t pixelBytes = header_.indexed ? 1 : 4;
    // One buffer serves every row: take must use or copy the row before it returns, as the next
    // one overwrites it.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(header_.width) * pixelBytes);
    for (long y = 0; y < header_.height; ++y) {
        const bool inFrame = y >= frame_.top && y < frame_.top + frame_.height;
        const std::uint8_t* framed =
            inFrame ? &pixels_[static_cast<std::size_t>((y - frame_.top) * frame_.width)] : nullptr;
        for (long x = 0; x < header_.width; ++x) {
            const bool inside =
                framed != nullptr && x >= frame_.left && x < frame_.left + frame_.width;
            // For a 4 x 3 frame at (2, 5), image row 6, column 3 reads pixels_[(6 - 5) * 4 + (3 -
            // 2)], which is entry 5.
            const std::uint8_t index = inside ? framed[x - frame_.left] : fill_;
            if (header_.indexed) {
                row[static_cast<std::size_t>(x)] = index;
                continue;
            }
            std::uint8_t* pixel = &row[static_cast<std::size_t>(x) * 4];
            if (!inside) {
                std::fill_n(pixel, 4, std::uint8_t{0});
            } else if (index < colours_.size()) {
                const Rgba& c = colours_[index];
                pixel[0] = c.red;
                pixel[1] = c.green;
                pixel[2] = c.blue;
                pixel[3] = c.alpha;
            } else {
                throw ToolError("pixel (row " + std::to_string(y + 1) + ", column " +
                                std::to_string(x + 1) + ") is index " + std::to_string(index) +
                                ", past the end of the palette of " +
                                std::to_string(colours_.size()) + " entries");
            }
        }
        take(y, row.data());
    }
}

void forEachGifRow(long height, bool interlaced, const std::function<void(long y)>& visit) {
    if (!interlaced) {
        for (long y = 0; y < height; ++y) {
            visit(y);
        }
        return;
    }
    // Every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd
    // from 1.
    constexpr long starts[] = {0, 4, 2, 1};
    constexpr long steps[] = {8, 8, 4, 2};
    // Each row is visited once, in file order rather than from the top: a height of 10 gives 0, 8,
    // then 4, then 2, 6, then 1, 3, 5, 7, 9. A start at or past the height leaves its pass empty,
    // so short frames need no special case.
    for (int pass = 0; pass < 4; ++pass) {
        for (long y = starts[pass]; y < height; y += steps[pass]) {
            visit(y);
        }
    }
}

}  // namespace picture_tools
