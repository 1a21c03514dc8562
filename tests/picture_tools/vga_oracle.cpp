// The palette from its layout: 16 colours, 16 greys, nine blocks of 24
// hues at five levels each, and eight blacks. The distances from their
// definitions: sRGB decoded to linear light, then OKLab (Ottosson's
// matrices) or CIE XYZ and L*a*b* under the D65 white.
#include "vga_oracle.h"

#include <cmath>
#include <limits>

namespace tool_testing {

namespace {

// Works out the VGA default palette and measures 8-bit colours against it. buildPalette runs once,
// behind vgaPalette, and yields 6-bit components; widenedEntry brings an entry to 8 bits before it
// is measured. spacePoint turns a colour into three coordinates of the chosen space, and the
// distances are Euclidean there. The searches go upwards through 1 to 247 and replace a find only
// by a strictly nearer one, so the lowest index wins among equals.
std::array<Colour, 256> buildPalette() {
    std::array<Colour, 256> palette{};
    const Colour first16[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) {
        palette[i] = first16[i];
    }
    const int greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) {
        palette[16 + i] = {greys[i], greys[i], greys[i]};
    }
    // Each row rises from its lowest to its highest level. The rows come in threes with a common
    // top of 63, 28 or 16, and within a three the bottom rises, which makes the hues paler.
    const int levels[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                              {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                              {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    // Hue by hue, which level each component takes.
    const int hues[24][3] = {{0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3},
                             {4, 0, 2}, {4, 0, 1}, {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0},
                             {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0}, {0, 4, 0}, {0, 4, 1},
                             {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
    for (int block = 0; block < 9; ++block) {
        for (int hue = 0; hue < 24; ++hue) {
            const int* l = levels[block];
            // Block 0, hue 1 takes levels 1, 0 and 4 of the first row: entry 33 is (16, 0, 63).
            // The last one written is 32 + 8 * 24 + 23 = 247.
            palette[32 + block * 24 + hue] = {l[hues[hue][0]], l[hues[hue][1]], l[hues[hue][2]]};
        }
    }
    return palette;  // 248 to 255 stay black
}

// Takes 0 to 255 and gives 0 to 1. The straight piece near black covers encoded values up to 10
// (10 / 255 = 0.039); from 11 on the power applies.
double toLinear(int encoded) {
    const double v = encoded / 255.0;
    if (v <= 0.04045) {
        return v / 12.92;
    }
    return std::pow((v + 0.055) / 1.055, 2.4);
}

// The first matrix gives three cone responses, whose cube roots the second turns into lightness
// and two colour axes. The rows of the first each add up to about 1, so a grey has three equal
// responses and both its axes come out at nearly 0.
std::array<double, 3> oklab(Colour c) {
    const double r = toLinear(c.red), g = toLinear(c.green), b = toLinear(c.blue);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// The two branches meet at e: the cube root of 216 / 24389 is 6/29, and (8 + 16) / 116 is the same
// 0.2069. Below it the line replaces the cube root, whose slope grows without bound towards 0.
double labF(double t) {
    const double e = 216.0 / 24389.0;  // (6/29)^3
    const double k = 24389.0 / 27.0;   // (29/3)^3
    return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
}

std::array<double, 3> lab(Colour c) {
    const double r = toLinear(c.red), g = toLinear(c.green), b = toLinear(c.blue);
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    // The divisors are the sums of the matrix rows, that is, the XYZ of white. White therefore
    // gives 1 in all three and comes out as L = 100, a = b = 0.
    const double fx = labF(x / 0.95047), fy = labF(y / 1.0), fz = labF(z / 1.08883);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double euclid(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

// Built on the first call, so it can also be used while other static objects are being set up; the
// reference stays good until the program ends.
const std::array<Colour, 256>& vgaPalette() {
    static const std::array<Colour, 256> palette = buildPalette();
    return palette;
}

// The two highest bits fill the two that the shift leaves empty, so the scale reaches 255 and not
// just 252: 32 becomes 128 | 2 = 130.
int widened(int sixBit) {
    return (sixBit << 2) | (sixBit >> 4);
}

Colour widenedEntry(int index) {
    const Colour c = vgaPalette()[index];
    return {widened(c.red), widened(c.green), widened(c.blue)};
}

int exactIndex(Colour colour) {
    // Each component is compared by itself, so one colour may mix the widenings. Level 11 is met
    // by 44 from either shift and by 45 from rounding 44.52.
    auto matches = [](int eightBit, int sixBit) {
        return eightBit == sixBit * 4 || eightBit == widened(sixBit) ||
               eightBit == static_cast<int>(std::floor(sixBit * 255.0 / 63.0 + 0.5));
    };
    // Black gives 16, the first grey, because entry 0 is left out of the search and 0 is the
    // answer for no match.
    for (int index = 1; index <= 247; ++index) {
        const Colour entry = vgaPalette()[index];
        if (matches(colour.red, entry.red) && matches(colour.green, entry.green) &&
            matches(colour.blue, entry.blue)) {
            return index;
        }
    }
    return 0;
}

std::array<double, 3> spacePoint(Measure measure, Colour c) {
    switch (measure) {
    case Measure::oklab:
        return oklab(c);
    case Measure::lab:
        return lab(c);
    case Measure::rgb:
        // rgb needs no conversion: its point is the 8-bit components as they are, returned below
        // the switch.
        break;
    }
    return {double(c.red), double(c.green), double(c.blue)};
}

double distance(Measure measure, Colour a, Colour b) {
    return euclid(spacePoint(measure, a), spacePoint(measure, b));
}

// The point need not be any colour's own. Index 0 is left only if no distance compares below
// infinity, as with a point that holds a NaN.
int nearestToPoint(Measure measure, const std::array<double, 3>& point) {
    int best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int index = 1; index <= 247; ++index) {
        const double d = euclid(point, spacePoint(measure, widenedEntry(index)));
        if (d < bestDistance) {
            best = index;
            bestDistance = d;
        }
    }
    return best;
}

Nearest nearestColour(Measure measure, Colour colour) {
    Nearest best{0, std::numeric_limits<double>::infinity(),
                 std::numeric_limits<double>::infinity()};
    Colour bestColour{};
    for (int index = 1; index <= 247; ++index) {
        const Colour entry = widenedEntry(index);
        const double d = distance(measure, colour, entry);
        // The palette holds some colours more than once. A repeat of the best colour must not
        // count as the runner-up, or the gap between the two would come out as 0.
        const bool same = entry.red == bestColour.red && entry.green == bestColour.green &&
                          entry.blue == bestColour.blue;
        // The old best becomes the runner-up, since nothing seen so far was nearer except the new
        // one. With distances 9, 5, 7 for three different colours, the best goes 9, 5, 5 and the
        // runner-up infinity, 9, 7. While best.index is 0 there is no old best to hand down.
        if (d < best.distance) {
            if (best.index != 0 && !same) {
                best.runnerUp = best.distance;
            }
            best.index = index;
            best.distance = d;
            bestColour = entry;
        } else if (!same && d < best.runnerUp) {
            best.runnerUp = d;
        }
    }
    return best;
}

}  // namespace tool_testing
