// Colours from other programs onto the VGA palette: an exact colour to its
// index, any other to the nearest of the colours that a picture can be
// painted in (1 to 247), by one of three measures of distance.
//
// "Exact" allows for the three ways programs widen the palette's 6-bit
// components to 8 bits (v << 2, (v << 2) | (v >> 4), and v * 255 / 63
// rounded); distances are measured against the widening that this
// program's own PNGs use, (v << 2) | (v >> 4).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace picture_tools {

enum class Metric {
    oklab,  // Euclidean distance in OKLab
    lab,    // CIE 1976 delta E, in CIE L*a*b* under D65
    rgb,    // Euclidean distance of the 8-bit sRGB components
};

std::optional<Metric> metricByName(std::string_view name);
std::string_view metricName(Metric metric);

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// The colours that a picture can be painted in: the ones that Enter picks.
inline constexpr int firstPaintable = 1;
inline constexpr int lastPaintable = 247;

// Is the 8-bit value one of the three widenings of the 6-bit one?
bool isWidening(std::uint8_t eightBit, std::uint8_t sixBit);

class ColourMatcher {
public:
    explicit ColourMatcher(Metric metric);

    // The lowest of the colours 1 to 247 that the colour is exactly.
    std::optional<std::uint8_t> exact(Rgb colour) const;

    struct Nearest {
        std::uint8_t index = 0;
        double distance = 0.0;
    };
    // The nearest of the colours 1 to 247; of equally near ones, the lowest.
    Nearest nearest(Rgb colour) const;

    Metric metric() const { return metric_; }

    // A colour as a point of the measure's space, where distances are
    // Euclidean; for spreading the error of a dither there.
    struct Point {
        double x = 0, y = 0, z = 0;
    };
    Point pointOf(Rgb colour) const;
    Point paletteAt(int index) const { return palette_[static_cast<std::size_t>(index)]; }
    // The nearest of the colours 1 to 247 to a point, as nearest() does.
    Nearest nearestTo(Point point) const;

private:
    Metric metric_;
    std::array<Point, lastPaintable + 1> palette_{};
    std::unordered_map<std::uint32_t, std::uint8_t> exact_;
};

}  // namespace picture_tools
