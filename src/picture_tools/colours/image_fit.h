// Bringing an image of any size to the 20 x 20 cells of a picture.
//
// By default an image must be 20 x 20, or 20N x 20N made of N x N blocks of
// one colour (an enlarged export), which reads as the 20 x 20 it enlarges.
// The other ways take any size:
// - pad: an image of at most 20 x 20, centred (the odd pixel to the right
//   and below), colour 0 around it;
// - crop: the 20 x 20 window whose top left is pixel (X, Y); where it
//   reaches past the image, colour 0;
// - nearest: cell i takes source pixel floor((i + 0.5) * W / 20) on each
//   axis, for pixel art;
// - smooth: cell i averages the source pixels under it, each weighted by
//   how much of it lies under the cell, in linear light and weighted by
//   alpha, for artwork.
#pragma once

#include "picture_tools/picture.h"

#include <array>
#include <cstdint>
#include <vector>

namespace picture_tools {

// The largest N of an enlarged picture that is read back, as --scale
// writes it.
inline constexpr int largestScale = 64;

// The most pixels of an image that is held whole: a PNG read for one
// picture with a size rule other than blocks, any image of another format,
// a sheet cut by --tile or --data. Four bytes each: 64 MiB.
inline constexpr long largestHeldPixels = 16L * 1024 * 1024;

enum class SizeWay { blocks, pad, crop, nearest, smooth };

struct SizeRule {
    SizeWay way = SizeWay::blocks;
    long x = 0;  // crop: the window's top left
    long y = 0;
};

// An image's values (as PixelReader makes them), row after row.
struct Image {
    long width = 0;
    long height = 0;
    bool byIndex = false;
    std::vector<std::uint32_t> values;
};

// A window onto an image: a tile of a sheet, or the whole image.
struct ImageView {
    const Image* image = nullptr;
    long left = 0;
    long top = 0;
    long width = 0;
    long height = 0;

    std::uint32_t at(long x, long y) const {
        return image->values[static_cast<std::size_t>((top + y) * image->width + left + x)];
    }
};

ImageView wholeImage(const Image& image);

// The 400 values of the cells. A smooth resize averages colours, so its
// values are always by colour, whatever the image's.
struct CellValues {
    std::array<std::uint32_t, cellCount> values{};
    bool byIndex = false;
};

// Throws ToolError, naming the size, when the rule cannot bring the view
// to 20 x 20 (blocks: not 20N x 20N, or a block not of one colour; pad:
// larger than 20 x 20; crop: the window's corner outside the image).
CellValues fitPicture(const ImageView& view, const SizeRule& rule);

// Throws fitPicture's ToolError when a size is no 20N x 20N of blocks.
void checkBlocksSize(long width, long height);

// "W x H".
std::string sizeText(long width, long height);

}  // namespace picture_tools
