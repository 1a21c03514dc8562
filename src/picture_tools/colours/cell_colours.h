// The values of a picture's cells into palette colours: by index as they
// are, or by colour (transparent to 0, an exact colour of 1 to 247 to the
// lowest index that has it, any other to the nearest, or with --dither to
// the nearest after the error of the cells before it has been spread over
// it, Floyd-Steinberg, in the space of the measure), and what that did, for
// the line on standard error.
#pragma once

#include "picture_tools/colours/colour_match.h"
#include "picture_tools/colours/image_fit.h"
#include "picture_tools/picture.h"

#include <optional>
#include <string>
#include <unordered_map>

namespace picture_tools {

struct ColourChoice {
    Metric metric = Metric::oklab;
    bool exact = false;      // an approximated pixel fails the input
    std::optional<Rgb> key;  // --key: this colour is 0, as transparency is
    bool dither = false;     // Floyd-Steinberg for the approximated pixels
};

// What reading by colour did, for the line on standard error.
struct Approximation {
    bool byColour = false;  // false: read by index from a VGA palette
    long pixels = 0;        // picture pixels (cells) read
    long approximated = 0;
    double largestDistance = 0.0;
};

// The matcher of a measure, built once: constant tables that every input
// of a run shares.
const ColourMatcher& matcherFor(Metric metric);

class CellMapper {
public:
    CellMapper(const ColourChoice& choice, Approximation& approximation)
        : choice_(choice), approximation_(approximation) {}

    // where: said before "pixel (row R, column C)" when --exact refuses
    // one ("picture 3: "). Throws ToolError then.
    Colours map(const CellValues& cells, const std::string& where);

private:
    std::uint8_t nearestIndex(std::uint32_t value, int cell, const std::string& where);
    Colours dithered(const CellValues& cells);

    const ColourChoice& choice_;
    Approximation& approximation_;
    std::unordered_map<std::uint32_t, ColourMatcher::Nearest> nearest_;
};

// What reading by colour did, when it approximated pixels ("approximated
// 12 of 400 pixels by oklab distance, the largest 0.0513"); empty when
// there is nothing to say.
std::string approximationText(const Approximation& approximation, Metric metric);

// The line for standard error after an image was read by colour with some
// pixels approximated; empty when there is nothing to say.
std::string approximationNote(const std::string& name, const Approximation& approximation,
                              Metric metric);

}  // namespace picture_tools
