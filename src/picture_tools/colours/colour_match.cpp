// The three distances, and the table of exact colours.
//
// sRGB components are decoded to linear light by the standard transfer
// function before OKLab and CIE Lab; the rgb measure works on the encoded
// 8-bit values themselves, whole numbers whose squared distances a double
// holds exactly, so that its ties are exact.
#include "picture_tools/colours/colour_match.h"

#include "console/screen/palette.h"

#include <cmath>
#include <limits>

namespace picture_tools {

namespace {

double linear(std::uint8_t encoded) {
    const double c = encoded / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::uint32_t key(Rgb colour) {
    return (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) | colour.blue;
}

// Every 8-bit value that counts as the 6-bit value, lowest first.
std::array<std::uint8_t, 3> widenings(std::uint8_t sixBit) {
    return {static_cast<std::uint8_t>(sixBit << 2), console::widenComponent(sixBit),
            static_cast<std::uint8_t>(std::lround(sixBit * 255.0 / 63.0))};
}

}  // namespace

std::optional<Metric> metricByName(std::string_view name) {
    if (name == "oklab") {
        return Metric::oklab;
    }
    if (name == "lab") {
        return Metric::lab;
    }
    if (name == "rgb") {
        return Metric::rgb;
    }
    return std::nullopt;
}

std::string_view metricName(Metric metric) {
    switch (metric) {
    case Metric::oklab:
        return "oklab";
    case Metric::lab:
        return "lab";
    case Metric::rgb:
        return "rgb";
    }
    return "oklab";
}

bool isWidening(std::uint8_t eightBit, std::uint8_t sixBit) {
    for (std::uint8_t candidate : widenings(sixBit)) {
        if (candidate == eightBit) {
            return true;
        }
    }
    return false;
}

ColourMatcher::ColourMatcher(Metric metric) : metric_(metric) {
    const auto& vga = console::defaultPalette();
    for (int index = lastPaintable; index >= firstPaintable; --index) {
        const std::uint8_t* entry = &vga[index * 3];
        palette_[index] =
            pointOf({console::widenComponent(entry[0]), console::widenComponent(entry[1]),
                     console::widenComponent(entry[2])});
        // From the highest index down, so that the lowest one that a colour
        // is exactly stays in the table.
        for (std::uint8_t red : widenings(entry[0])) {
            for (std::uint8_t green : widenings(entry[1])) {
                for (std::uint8_t blue : widenings(entry[2])) {
                    exact_[key({red, green, blue})] = static_cast<std::uint8_t>(index);
                }
            }
        }
    }
}

std::optional<std::uint8_t> ColourMatcher::exact(Rgb colour) const {
    const auto found = exact_.find(key(colour));
    if (found == exact_.end()) {
        return std::nullopt;
    }
    return found->second;
}

ColourMatcher::Point ColourMatcher::pointOf(Rgb colour) const {
    if (metric_ == Metric::rgb) {
        return {double(colour.red), double(colour.green), double(colour.blue)};
    }
    const double r = linear(colour.red);
    const double g = linear(colour.green);
    const double b = linear(colour.blue);
    if (metric_ == Metric::oklab) {
        const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
        const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
        const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
        return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
                1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
                0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
    }
    // CIE XYZ of linear sRGB, relative to the D65 white.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) / 1.00000;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    auto f = [](double t) {
        constexpr double delta = 6.0 / 29.0;
        return t > delta * delta * delta ? std::cbrt(t) : t / (3 * delta * delta) + 4.0 / 29.0;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

ColourMatcher::Nearest ColourMatcher::nearest(Rgb colour) const {
    return nearestTo(pointOf(colour));
}

ColourMatcher::Nearest ColourMatcher::nearestTo(Point p) const {
    Nearest best{0, std::numeric_limits<double>::infinity()};
    double bestSquare = std::numeric_limits<double>::infinity();
    for (int index = firstPaintable; index <= lastPaintable; ++index) {
        const double dx = p.x - palette_[index].x;
        const double dy = p.y - palette_[index].y;
        const double dz = p.z - palette_[index].z;
        const double square = dx * dx + dy * dy + dz * dz;
        if (square < bestSquare) {
            bestSquare = square;
            best.index = static_cast<std::uint8_t>(index);
        }
    }
    best.distance = std::sqrt(bestSquare);
    return best;
}

}  // namespace picture_tools
