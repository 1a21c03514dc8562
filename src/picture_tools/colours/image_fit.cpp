// The five ways to 20 x 20. Positions in the smooth resize are counted in
// twentieths of a source pixel, so that the share of each source pixel
// under a cell is a whole number and exact.
#include "picture_tools/colours/image_fit.h"

#include "console/screen/palette.h"
#include "picture_tools/colours/pixel_values.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace picture_tools {

namespace {

std::string blocksRule() {
    return "a picture is 20 x 20, or 20N x 20N made of N x N blocks (N up to " +
           std::to_string(largestScale) + ")";
}

// The size is checked first, since scale is only meaningful for a square side that 20 divides: 60
// x 60 gives a scale of 3. Every pixel is then compared with the top left pixel of its block
// before any cell is filled.
CellValues blocks(const ImageView& view) {
    checkBlocksSize(view.width, view.height);
    const long scale = view.width / pictureSide;
    CellValues cells;
    cells.byIndex = view.image->byIndex;
    // Colours are compared after normalising, so pixels that differ only in ways normalised()
    // removes still count as one colour. Indexes are compared as they are.
    auto value = [&](long x, long y) {
        const std::uint32_t v = view.at(x, y);
        return cells.byIndex ? v : normalised(v);
    };
    for (long y = 0; y < view.height; ++y) {
        for (long cell = 0; cell < pictureSide; ++cell) {
            // y - y % scale is the top row of the block that y lies in. With a scale of 3, y = 7
            // and cell 2 compare the pixels x = 6 to 8 with the one at (6, 6).
            const std::uint32_t block = value(cell * scale, y - y % scale);
            for (long x = cell * scale; x < (cell + 1) * scale; ++x) {
                if (value(x, y) != block) {
                    throw ToolError("the image is " + sizeText(view.width, view.height) +
                                    " but not made of " + sizeText(scale, scale) +
                                    " blocks of one colour (the block of row " +
                                    std::to_string(y / scale + 1) + ", column " +
                                    std::to_string(cell + 1) + " is not)");
                }
            }
        }
    }
    // Each block is now known to be of one colour, so its top left pixel stands for all of it.
    for (int row = 0; row < pictureSide; ++row) {
        for (int column = 0; column < pictureSide; ++column) {
            cells.values[row * pictureSide + column] = value(column * scale, row * scale);
        }
    }
    return cells;
}

// Cell (row, column) from source pixel (x, y), or 0 outside the view.
template <typename Place>
CellValues placed(const ImageView& view, Place place) {
    // place takes (column, row) and returns the source as (x, y), in that order; swapping either
    // pair would transpose the picture. Values are copied without normalising, which CellMapper
    // does when it reads them by colour.
    CellValues cells;
    cells.byIndex = view.image->byIndex;
    for (int row = 0; row < pictureSide; ++row) {
        for (int column = 0; column < pictureSide; ++column) {
            const auto [x, y] = place(column, row);
            // pad and crop count on this test, as their positions may lie outside the view. The 0
            // they get there means empty both as an index and as a colour.
            const bool inside = x >= 0 && y >= 0 && x < view.width && y < view.height;
            cells.values[row * pictureSide + column] = inside ? view.at(x, y) : 0;
        }
    }
    return cells;
}

CellValues pad(const ImageView& view) {
    if (view.width > pictureSide || view.height > pictureSide) {
        throw ToolError("the image is " + sizeText(view.width, view.height) +
                        ", larger than a picture (20 x 20), and --fit pad only adds around it; "
                        "give --crop X,Y or --resize");
    }
    // The halves round down, so an odd gap leaves its extra cell at the right or the bottom: a
    // width of 15 gets 2 empty columns on the left and 3 on the right.
    const long left = (pictureSide - view.width) / 2;
    const long top = (pictureSide - view.height) / 2;
    return placed(view, [&](long column, long row) { return std::pair{column - left, row - top}; });
}

// Only the window's start has to lie inside the image. What hangs over the right or bottom edge
// becomes 0: at a width of 30 and x = 25, columns 0 to 4 are filled and 5 to 19 are empty.
CellValues crop(const ImageView& view, const SizeRule& rule) {
    if (rule.x >= view.width || rule.y >= view.height) {
        throw ToolError("the image is " + sizeText(view.width, view.height) + ", so a window at " +
                        std::to_string(rule.x) + "," + std::to_string(rule.y) +
                        " starts outside it");
    }
    return placed(view, [&](long column, long row) {
        return std::pair{rule.x + column, rule.y + row};
    });
}

// Picks the source pixel under the middle of the cell. For a side of 50, cell 0 takes pixel 1 and
// cell 19 takes pixel 48. As 39 * side / 40 is less than side, the result stays inside the image;
// a side below 20 just repeats pixels.
long nearestSource(long cell, long side) {
    // floor((cell + 0.5) * side / 20), in whole numbers.
    return ((2 * cell + 1) * side) / (2 * pictureSide);
}

// Each axis is scaled by itself, so an image that is not square is stretched to fill the picture.
CellValues nearest(const ImageView& view) {
    return placed(view, [&](long column, long row) {
        return std::pair{nearestSource(column, view.width), nearestSource(row, view.height)};
    });
}

// Takes and returns 0 to 1. Smooth averaging is done on linear light, since sRGB values are not
// proportional to light.
double linear(double encoded) {
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

// The inverse of linear(), back to a byte. The clamp keeps a sum that rounding has pushed slightly
// past 1 from going over 255 in the cast.
std::uint8_t encoded(double linearValue) {
    const double v = linearValue <= 0.0031308 ? linearValue * 12.92
                                              : 1.055 * std::pow(linearValue, 1 / 2.4) - 0.055;
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// The source pixels under a cell on one axis, and the share (in
// twentieths of a pixel) of each.
struct Span {
    long first = 0;
    long last = 0;  // inclusive
    // On this scale a pixel is 20 wide and a cell is side wide, and the share is their overlap.
    // For a side of 50, cell 1 covers 50 to 100: pixel 2 (40 to 60) gives 10, pixels 3 and 4 give
    // 20 each, and together they make the side, 50.
    long share(long pixel, long cell, long side) const {
        const long start = std::max(cell * side, pixel * pictureSide);
        const long end = std::min((cell + 1) * side, (pixel + 1) * pictureSide);
        return std::max(0L, end - start);
    }
};

Span spanOf(long cell, long side) {
    // The -1 keeps out a pixel that only touches the cell's end. For a side of 40, cell 0 ends at
    // 40 and takes pixels 0 and 1; without it, the last cell would also reach for pixel 40, past
    // the edge.
    return {(cell * side) / pictureSide, ((cell + 1) * side - 1) / pictureSide};
}

CellValues smooth(const ImageView& view) {
    const bool byIndex = view.image->byIndex;
    const auto& vga = console::defaultPalette();
    // Each value's colour, linear, and its alpha.
    auto colourOf = [&](std::uint32_t value, double(&rgb)[3]) {
        Rgba c = unpacked(value);
        if (byIndex) {
            // Index 0 is the empty cell; any other is its VGA colour.
            const std::uint8_t* entry = &vga[value * 3];
            c = {console::widenComponent(entry[0]), console::widenComponent(entry[1]),
                 console::widenComponent(entry[2]),
                 value == 0 ? std::uint8_t{0} : std::uint8_t{255}};
        }
        rgb[0] = linear(c.red / 255.0);
        rgb[1] = linear(c.green / 255.0);
        rgb[2] = linear(c.blue / 255.0);
        return double(c.alpha);
    };
    CellValues cells;
    // Always by colour, even from an indexed image: a mean of indexes would be no colour between
    // them, so the means are matched to the palette afterwards.
    cells.byIndex = false;
    for (int row = 0; row < pictureSide; ++row) {
        const Span rows = spanOf(row, view.height);
        for (int column = 0; column < pictureSide; ++column) {
            const Span columns = spanOf(column, view.width);
            double weights = 0;
            double alpha = 0;
            double sum[3] = {0, 0, 0};
            for (long y = rows.first; y <= rows.last; ++y) {
                const long shareY = rows.share(y, row, view.height);
                for (long x = columns.first; x <= columns.last; ++x) {
                    // The overlap in area. The weights of a cell add up to width times height,
                    // 1500 for a 50 x 30 image.
                    const double weight = double(shareY * columns.share(x, column, view.width));
                    double rgb[3];
                    const double a = colourOf(view.at(x, y), rgb);
                    weights += weight;
                    alpha += weight * a;
                    for (int k = 0; k < 3; ++k) {
                        // Weighted by alpha as well, so that the hidden colour of a transparent
                        // pixel does not tint the cell: red beside transparent black in equal
                        // parts stays pure red, with half the alpha.
                        sum[k] += weight * a * rgb[k];
                    }
                }
            }
            const double meanAlpha = weights > 0 ? alpha / weights : 0;
            // Cells too transparent on average become empty. With opaqueAlpha above 0, this also
            // keeps the divisions below from dividing by zero.
            if (meanAlpha < opaqueAlpha) {
                cells.values[row * pictureSide + column] = 0;
                continue;
            }
            // Divided by alpha, the sum of weight times alpha, and not by weights, which would
            // darken cells that are partly transparent.
            const Rgba mean{encoded(sum[0] / alpha), encoded(sum[1] / alpha),
                            encoded(sum[2] / alpha),
                            static_cast<std::uint8_t>(std::lround(meanAlpha))};
            cells.values[row * pictureSide + column] = packed(mean);
        }
    }
    return cells;
}

}  // namespace

std::string sizeText(long width, long height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Needs only the two sides and no pixels. 60 x 60 passes with N = 3; 50 x 50 is refused, as 20
// leaves a remainder of 10.
void checkBlocksSize(long width, long height) {
    if (width != height || width % pictureSide != 0 || width / pictureSide > largestScale) {
        throw ToolError("the image is " + sizeText(width, height) + "; " + blocksRule());
    }
}

// The view points to the image and does not copy it, so the image must outlive the view.
ImageView wholeImage(const Image& image) {
    return {&image, 0, 0, image.width, image.height};
}

// Only crop reads the position in rule. All ways but smooth keep the image's kind of value, index
// or colour. blocks stands after the switch so that every path returns a picture.
CellValues fitPicture(const ImageView& view, const SizeRule& rule) {
    switch (rule.way) {
    case SizeWay::pad:
        return pad(view);
    case SizeWay::crop:
        return crop(view, rule);
    case SizeWay::nearest:
        return nearest(view);
    case SizeWay::smooth:
        return smooth(view);
    case SizeWay::blocks:
        break;
    }
    return blocks(view);
}

}  // namespace picture_tools
