// The VGA default palette, built from its well-known structure: the 16
// standard colours, a grey ramp, nine blocks of 24 hues and eight blacks.
#include "console/screen/palette.h"

namespace console {

namespace {

using Palette = std::array<std::uint8_t, 256 * 3>;

constexpr std::array<std::array<std::uint8_t, 3>, 16> standardColours{{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

constexpr std::array<std::uint8_t, 16> greys{0,  5,  8,  11, 14, 17, 20, 24,
                                             28, 32, 36, 40, 45, 50, 56, 63};

constexpr std::array<std::array<std::uint8_t, 5>, 9> blockLevels{{
    {0, 16, 31, 47, 63},
    {31, 39, 47, 55, 63},
    {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},
    {14, 17, 21, 24, 28},
    {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},
    {8, 10, 12, 14, 16},
    {11, 12, 13, 15, 16},
}};

// The 24 hues of a block as level numbers (red, green, blue): blue to
// magenta to red to yellow to green to cyan and back towards blue.
constexpr std::array<std::array<std::uint8_t, 3>, 24> hues{{
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
}};

constexpr Palette buildPalette() {
    Palette palette{};
    int entry = 0;
    for (const auto& rgb : standardColours) {
        for (int k = 0; k < 3; ++k) {
            palette[entry * 3 + k] = rgb[k];
        }
        ++entry;
    }
    for (std::uint8_t grey : greys) {
        for (int k = 0; k < 3; ++k) {
            palette[entry * 3 + k] = grey;
        }
        ++entry;
    }
    for (const auto& levels : blockLevels) {
        for (const auto& hue : hues) {
            for (int k = 0; k < 3; ++k) {
                palette[entry * 3 + k] = levels[hue[k]];
            }
            ++entry;
        }
    }
    // Entries 248 to 255 stay black.
    return palette;
}

constexpr Palette vgaDefault = buildPalette();

}  // namespace

const Palette& defaultPalette() {
    return vgaDefault;
}

}  // namespace console
