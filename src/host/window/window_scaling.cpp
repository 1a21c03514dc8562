// The picture's geometry in the window and its colours in 8 bits per
// component: nearest-neighbour whole-number scaling keeps every PC pixel a
// sharp, equal block, which is how the picture looked on the PC.
#include "host/window/window_scaling.h"

#include "console/screen/palette.h"

#include <algorithm>
#include <cstring>

namespace host::window {

// Takes the smaller of the two whole-number quotients as the scale. A 1000 x 700 output gives
// min(3, 3) = 3, so 960 x 600 at (20, 50); with tall pixels it gives min(3, 2) = 2, so 640 x 480
// at (180, 110).
PictureRect pictureRect(int outputWidth, int outputHeight, bool tallPixels) {
    const int baseWidth = pictureWidth;
    const int baseHeight = tallPixels ? tallPictureHeight : pictureHeight;
    // A zero or negative size counts as 1, so the rectangle is at least one pixel each way and the
    // tables built from it are not empty.
    outputWidth = std::max(outputWidth, 1);
    outputHeight = std::max(outputHeight, 1);
    const int scale = std::min(outputWidth / baseWidth, outputHeight / baseHeight);
    PictureRect rect;
    if (scale >= 1) {
        rect.width = baseWidth * scale;
        rect.height = baseHeight * scale;
    } else if (outputWidth * baseHeight <= outputHeight * baseWidth) {
        // Width is the tighter side here, found by cross-multiplying to avoid fractions: for 160 x
        // 150, 160 * 200 <= 150 * 320, giving 160 x 100. The max keeps a very narrow output from
        // rounding the height to 0.
        rect.width = outputWidth;
        rect.height = std::max(1, outputWidth * baseHeight / baseWidth);
    } else {
        rect.height = outputHeight;
        rect.width = std::max(1, outputHeight * baseWidth / baseHeight);
    }
    // An odd leftover pixel goes to the right or bottom bar, because the halves round down.
    rect.x = (outputWidth - rect.width) / 2;
    rect.y = (outputHeight - rect.height) / 2;
    return rect;
}

std::vector<int> sampleMap(int source, int output) {
    std::vector<int> samples(static_cast<std::size_t>(std::max(output, 0)));
    const long long twiceOutput = 2LL * output;
    for (std::size_t o = 0; o < samples.size(); ++o) {
        // The centre of pixel o is (2o + 1) / 2, so doubling both sides keeps this in integers.
        // For 200 rows on 240, outputs 0 to 5 show rows 0, 1, 2, 2, 3, 4. As 2o + 1 stays below 2
        // * output, the result stays below source.
        samples[o] = static_cast<int>((2LL * static_cast<long long>(o) + 1) * source / twiceOutput);
    }
    return samples;
}

std::optional<PicturePixel> pictureAt(PictureRect rect, int x, int y) {
    const int across = x - rect.x;
    const int down = y - rect.y;
    // This must precede the sampling: it keeps an empty rectangle from dividing by zero, and a
    // point just left of the picture from rounding towards zero into column 0.
    if (across < 0 || down < 0 || across >= rect.width || down >= rect.height) {
        return std::nullopt;
    }
    // The same sample as sampleMap's for this window column and row.
    const auto sample = [](int at, int source, int output) {
        return static_cast<int>((2LL * at + 1) * source / (2LL * output));
    };
    return PicturePixel{sample(across, pictureWidth, rect.width),
                        sample(down, pictureHeight, rect.height)};
}

namespace {

// The inverse of a sample map: entry i is the first output index showing
// source index i or a later one, and entry `source` is the output's size.
std::vector<int> firstShowing(const std::vector<int>& samples, int source) {
    // Prefilled with the output's size, so entry `source` and source indices after the last one
    // sampled end there.
    std::vector<int> first(static_cast<std::size_t>(source) + 1, static_cast<int>(samples.size()));
    int next = 0;
    for (std::size_t o = 0; o < samples.size(); ++o) {
        // Needs samples that never decrease. When 4 sources shrink to 2 outputs, samples {1, 3}
        // give {0, 0, 1, 1, 2}: sources 0 and 2 get empty ranges.
        while (next <= samples[o]) {
            first[static_cast<std::size_t>(next++)] = static_cast<int>(o);
        }
    }
    return first;
}

}  // namespace

// The first-showing tables read columns_ and rows_, so those members must stay declared ahead of
// them.
PictureMapping::PictureMapping(PictureRect rect)
    : rect_(rect),
      columns_(sampleMap(pictureWidth, rect.width)),
      rows_(sampleMap(pictureHeight, rect.height)),
      firstColumn_(firstShowing(columns_, pictureWidth)),
      firstRow_(firstShowing(rows_, pictureHeight)) {}

PictureRect PictureMapping::windowRect(PictureRect part) const {
    // A default-constructed mapping has no tables to index.
    if (columns_.empty() || rows_.empty()) {
        return {};
    }
    const auto at = [](const std::vector<int>& first, int index) {
        return first[static_cast<std::size_t>(index)];
    };
    // The part must lie inside the picture; its far edge may equal the picture's size, which the
    // extra table entry covers. At scale 3 with rect_.x = 20, columns 8 to 15 give left 24 and end
    // 48, so x = 44 and width 24.
    const int left = at(firstColumn_, part.x);
    const int top = at(firstRow_, part.y);
    return {rect_.x + left, rect_.y + top, at(firstColumn_, part.x + part.width) - left,
            at(firstRow_, part.y + part.height) - top};
}

void drawScaled(const PictureMapping& mapping, PictureRect part, const std::uint8_t* pixels,
                const std::array<std::uint32_t, 256>& colours, std::uint32_t* target, int pitch) {
    const PictureRect window = mapping.windowRect(part);
    if (window.width <= 0 || window.height <= 0) {
        return;
    }
    const PictureRect& rect = mapping.rect();
    const std::size_t rowBytes = static_cast<std::size_t>(window.width) * sizeof(std::uint32_t);
    const std::uint32_t* previous = nullptr;
    // No picture row is -1, so the first window row is drawn in full before previous is ever read.
    int previousRow = -1;
    for (int y = window.y; y < window.y + window.height; ++y) {
        // Target is the window's top left pixel, not the picture's, and pitch counts pixels rather
        // than bytes.
        std::uint32_t* out = target + static_cast<std::ptrdiff_t>(y) * pitch + window.x;
        const int row = mapping.row(y - rect.y);
        // At a whole scale most window rows repeat the one above.
        if (row == previousRow) {
            std::memcpy(out, previous, rowBytes);
            continue;
        }
        const std::uint8_t* source = pixels + row * pictureWidth;
        for (int x = 0; x < window.width; ++x) {
            out[x] = colours[source[mapping.column(window.x - rect.x + x)]];
        }
        previous = out;
        previousRow = row;
    }
}

std::vector<PictureRect> changedParts(const std::uint8_t* before, const std::uint8_t* after,
                                      const std::array<bool, 256>& recoloured) {
    constexpr int columns = pictureWidth / changeCell;
    constexpr int bands = pictureHeight / changeCell;
    // With a recoloured entry, rows with equal indices can still look different, so the whole-row
    // shortcut below must be off.
    const bool anyRecoloured =
        std::find(recoloured.begin(), recoloured.end(), true) != recoloured.end();
    std::array<std::array<bool, columns>, bands> changed{};
    for (int y = 0; y < pictureHeight; ++y) {
        const std::uint8_t* was = before + y * pictureWidth;
        const std::uint8_t* is = after + y * pictureWidth;
        if (!anyRecoloured && std::memcmp(was, is, pictureWidth) == 0) {
            continue;
        }
        auto& band = changed[static_cast<std::size_t>(y / changeCell)];
        for (int cell = 0; cell < columns; ++cell) {
            // An earlier row of this band has already marked the cell.
            if (band[static_cast<std::size_t>(cell)]) {
                continue;
            }
            const int x = cell * changeCell;
            bool differs = std::memcmp(was + x, is + x, changeCell) != 0;
            for (int i = 0; !differs && anyRecoloured && i < changeCell; ++i) {
                // Checking the new index is enough: this runs only where the old ones are
                // identical.
                differs = recoloured[is[x + i]];
            }
            band[static_cast<std::size_t>(cell)] = differs;
        }
    }
    // Runs of changed cells along each band, each joined to the rectangle
    // of the same run in the band above, if there is one.
    std::vector<PictureRect> parts;
    // Going from top to bottom means the run above is already in parts.
    for (int b = 0; b < bands; ++b) {
        const auto& band = changed[static_cast<std::size_t>(b)];
        for (int cell = 0; cell < columns;) {
            if (!band[static_cast<std::size_t>(cell)]) {
                ++cell;
                continue;
            }
            int end = cell;
            while (end < columns && band[static_cast<std::size_t>(end)]) {
                ++end;
            }
            const PictureRect run{cell * changeCell, b * changeCell, (end - cell) * changeCell,
                                  changeCell};
            const auto above = std::find_if(parts.begin(), parts.end(), [&](const PictureRect& r) {
                // Only an exact match in x and width joins, so no unchanged cell is covered. Cells
                // 3 to 5 changed in bands 2 and 3 become one rectangle at (24, 16), 24 x 16.
                return r.x == run.x && r.width == run.width && r.y + r.height == run.y;
            });
            if (above != parts.end()) {
                above->height += changeCell;
            } else {
                parts.push_back(run);
            }
            cell = end;
        }
    }
    if (parts.size() > maxChangedParts) {
        PictureRect all = parts.front();
        for (const PictureRect& r : parts) {
            // The far edges are taken before all.x and all.y move, since the old width and height
            // count from the old corner.
            const int right = std::max(all.x + all.width, r.x + r.width);
            const int bottom = std::max(all.y + all.height, r.y + r.height);
            all.x = std::min(all.x, r.x);
            all.y = std::min(all.y, r.y);
            all.width = right - all.x;
            all.height = bottom - all.y;
        }
        parts.assign(1, all);
    }
    return parts;
}

int fittingScale(int desktopWidth, int desktopHeight, bool tallPixels) {
    const int baseHeight = tallPixels ? tallPictureHeight : pictureHeight;
    // A 1920 x 1080 area gives min(6, 5) = 5, or 4 with tall pixels. An area too small, even
    // negative once a frame is subtracted, gives 1.
    return std::max(1, std::min(desktopWidth / pictureWidth, desktopHeight / baseHeight));
}

WindowPlace placeWindow(PictureRect usable, WindowFrame frame, int askedScale, bool tallPixels) {
    const int frameWidth = frame.left + frame.right;
    const int frameHeight = frame.top + frame.bottom;
    const int fits =
        fittingScale(usable.width - frameWidth, usable.height - frameHeight, tallPixels);
    WindowPlace place;
    place.scale = askedScale > 0 ? std::min(askedScale, fits) : fits;
    // Stays false for a request of 0, as fits is at least 1.
    place.shrunk = askedScale > fits;
    const int width = pictureWidth * place.scale + frameWidth;
    const int height = (tallPixels ? tallPictureHeight : pictureHeight) * place.scale + frameHeight;
    // The max keeps an oversized window's frame at the area's top left corner instead of beyond
    // it. The frame offset then moves from the outer corner to the inside.
    place.x = usable.x + std::max(0, (usable.width - width) / 2) + frame.left;
    place.y = usable.y + std::max(0, (usable.height - height) / 2) + frame.top;
    return place;
}

std::array<std::uint32_t, 256> argbPalette(const std::uint8_t* palette) {
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // Reads three bytes per entry, so palette must hold 768.
        const std::uint32_t red = console::widenComponent(palette[3 * i]);
        const std::uint32_t green = console::widenComponent(palette[3 * i + 1]);
        const std::uint32_t blue = console::widenComponent(palette[3 * i + 2]);
        colours[i] = 0xFF000000u | (red << 16) | (green << 8) | blue;
    }
    return colours;
}

}  // namespace host::window
