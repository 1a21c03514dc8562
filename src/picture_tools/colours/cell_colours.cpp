// Values to palette indexes.
#include "picture_tools/colours/cell_colours.h"

#include "picture_tools/colours/pixel_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace picture_tools {

namespace {

// Expects red in the top byte, then green, then blue; the low byte, alpha, is left out. The masks
// hold each part to two digits, so "#", six digits and the closing zero fill the 8 bytes of text
// exactly: 0xFF8000FF gives "#ff8000".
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

// Alpha is dropped here, so matching looks at the colour alone.
Rgb rgbOf(std::uint32_t value) {
    const Rgba c = unpacked(value);
    return {c.red, c.green, c.blue};
}

}  // namespace

// The first call builds all three matchers, whichever measure it asks for; later calls only pick
// one. They are static, so the references handed out stay valid while the program runs.
const ColourMatcher& matcherFor(Metric metric) {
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

// map() comes here only for a pixel that is neither transparent nor an exact colour. The search
// over the palette runs once for each distinct value and is then remembered in nearest_. That
// table is keyed by the value alone, so the measure in choice_ must not change during the mapper's
// life.
std::uint8_t CellMapper::nearestIndex(std::uint32_t value, int cell, const std::string& where) {
    const ColourMatcher& matcher = matcherFor(choice_.metric);
    auto found = nearest_.find(value);
    if (found == nearest_.end()) {
        found = nearest_.emplace(value, matcher.nearest(rgbOf(value))).first;
    }
    const ColourMatcher::Nearest& nearest = found->second;
    // The nearest colour is looked up before this test because the message names it. Rows and
    // columns are told from 1: with 20 cells to a row, cell 45 is row 3, column 6. The throw comes
    // before the counters, so a refused pixel is not counted as approximated.
    if (choice_.exact) {
        throw ToolError(where + "pixel (row " + std::to_string(cell / pictureSide + 1) +
                        ", column " + std::to_string(cell % pictureSide + 1) + ") is " +
                        hexColour(value) + ", which no colour of the palette is (--exact); " +
                        "the nearest is colour " + std::to_string(nearest.index) + " at " +
                        std::string(metricName(choice_.metric)) + " distance " +
                        distanceText(nearest.distance));
    }
    // Counted outside the lookup above, so a colour that comes back from the table still counts
    // once for each pixel that has it.
    ++approximation_.approximated;
    approximation_.largestDistance = std::max(approximation_.largestDistance, nearest.distance);
    return nearest.index;
}

// Floyd-Steinberg over the cells, row by row from the left: the error of
// each approximated cell (its colour with the error it received, less the
// colour it took) goes 7/16 to the right, 3/16 below left, 5/16 below and
// 1/16 below right. Transparent cells and exact colours stay as they are
// and pass nothing on, so pixel art keeps its exact colours.
Colours CellMapper::dithered(const CellValues& cells) {
    const ColourMatcher& matcher = matcherFor(choice_.metric);
    using Point = ColourMatcher::Point;
    // What each cell has received from the cells before it, as a difference in the space of the
    // measure and not in RGB.
    std::array<Point, cellCount> error{};
    Colours colours{};
    // Shares that fall outside the picture are dropped. The column test matters as much as the row
    // test: without it, row 3 and column -1 would give index 59, the last cell of row 2. No test
    // for a negative row is needed, as the calls pass only this row or the next.
    auto spread = [&](int row, int column, const Point& e, double share) {
        if (row < pictureSide && column >= 0 && column < pictureSide) {
            Point& p = error[static_cast<std::size_t>(row * pictureSide + column)];
            p.x += e.x * share;
            p.y += e.y * share;
            p.z += e.z * share;
        }
    };
    for (int row = 0; row < pictureSide; ++row) {
        for (int column = 0; column < pictureSide; ++column) {
            const int cell = row * pictureSide + column;
            const std::uint32_t value = normalised(cells.values[cell]);
            // The cell keeps the 0 that colours began with, and error it has received ends here.
            if (value == 0) {
                continue;
            }
            const Rgb rgb = rgbOf(value);
            // Tested on the cell's own colour, before received error is added, or error from its
            // neighbours could move an exact colour to another index.
            if (const std::optional<std::uint8_t> exact = matcher.exact(rgb)) {
                colours[cell] = *exact;
                continue;
            }
            const Point own = matcher.pointOf(rgb);
            const Point& received = error[static_cast<std::size_t>(cell)];
            const Point wanted{own.x + received.x, own.y + received.y, own.z + received.z};
            const std::uint8_t index = matcher.nearestTo(wanted).index;
            colours[cell] = index;
            const Point taken = matcher.paletteAt(index);
            // Measured from the cell's own colour, not from wanted, so that the largest distance
            // reported tells how far a pixel moved from its source, without the error carried in
            // from others.
            const double distance = std::sqrt((own.x - taken.x) * (own.x - taken.x) +
                                              (own.y - taken.y) * (own.y - taken.y) +
                                              (own.z - taken.z) * (own.z - taken.z));
            ++approximation_.approximated;
            approximation_.largestDistance = std::max(approximation_.largestDistance, distance);
            // Taken from wanted, so error received is passed on together with the cell's own. The
            // four shares add up to 16/16: an error of 0.16 goes out as 0.07, 0.03, 0.05 and 0.01.
            const Point e{wanted.x - taken.x, wanted.y - taken.y, wanted.z - taken.z};
            spread(row, column + 1, e, 7.0 / 16);
            spread(row + 1, column - 1, e, 3.0 / 16);
            spread(row + 1, column, e, 5.0 / 16);
            spread(row + 1, column + 1, e, 1.0 / 16);
        }
    }
    return colours;
}

// May be called for several pictures with one Approximation: the pixel counts add up and the
// largest distance is kept, while byColour is that of the latest call.
Colours CellMapper::map(const CellValues& cells, const std::string& where) {
    approximation_.byColour = !cells.byIndex;
    approximation_.pixels += cellCount;
    Colours colours{};
    // Indexes are taken over unchanged and need no matcher; the count of approximated pixels is
    // left as it was.
    if (cells.byIndex) {
        for (int cell = 0; cell < cellCount; ++cell) {
            colours[cell] = static_cast<std::uint8_t>(cells.values[cell]);
        }
        return colours;
    }
    if (choice_.dither) {
        return dithered(cells);
    }
    const ColourMatcher& matcher = matcherFor(choice_.metric);
    for (int cell = 0; cell < cellCount; ++cell) {
        const std::uint32_t value = normalised(cells.values[cell]);
        // Must come before the exact lookup: with its alpha dropped, a transparent 0 would be
        // looked up as black.
        if (value == 0) {
            colours[cell] = 0;
        } else if (const std::optional<std::uint8_t> exact = matcher.exact(rgbOf(value))) {
            colours[cell] = *exact;
        } else {
            colours[cell] = nearestIndex(value, cell, where);
        }
    }
    return colours;
}

// Both conditions matter: a picture read by index approximates nothing, and one whose colours were
// all exact or transparent has no distance to tell.
std::string approximationText(const Approximation& approximation, Metric metric) {
    if (!approximation.byColour || approximation.approximated == 0) {
        return {};
    }
    return "approximated " + std::to_string(approximation.approximated) + " of " +
           std::to_string(approximation.pixels) + " pixels by " + std::string(metricName(metric)) +
           " distance, the largest " + distanceText(approximation.largestDistance);
}

std::string approximationNote(const std::string& name, const Approximation& approximation,
                              Metric metric) {
    // The empty text is passed on as it is, so that callers do not get a message with a name and
    // nothing after it.
    const std::string text = approximationText(approximation, metric);
    return text.empty() ? text : fileMessage(name, text);
}

}  // namespace picture_tools
