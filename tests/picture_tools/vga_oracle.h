// What the tests expect of colours, worked out here and not taken from
// the program: the VGA default palette from its published layout, its
// 8-bit widening, and the three distances of --match with their nearest
// palette colour.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tool_testing {

struct Colour {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// 256 entries of 6-bit components.
const std::array<Colour, 256>& vgaPalette();

// (v << 2) | (v >> 4): 63 is 255, 42 is 170, 21 is 85.
int widened(int sixBit);
Colour widenedEntry(int index);

// The lowest of the colours 1 to 247 that an 8-bit colour is exactly, in
// any of the three usual widenings of each component (v << 2, the one
// above, v * 255 / 63 rounded); 0 when there is none.
int exactIndex(Colour colour);

enum class Measure { oklab, lab, rgb };

double distance(Measure measure, Colour a, Colour b);

// A colour as a point of the measure's space, in which distance() is
// Euclidean.
std::array<double, 3> spacePoint(Measure measure, Colour colour);
// The nearest of the colours 1 to 247 (widened) to a point, the lowest of
// equals.
int nearestToPoint(Measure measure, const std::array<double, 3>& point);

struct Nearest {
    int index = 0;
    double distance = 0.0;
    double runnerUp = 0.0;  // the distance of the next nearest colour that is not the same
};
// The nearest of the colours 1 to 247 (widened), the lowest index of equals.
Nearest nearestColour(Measure measure, Colour colour);

}  // namespace tool_testing
