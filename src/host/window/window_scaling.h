// Where the 320 x 200 picture goes in the window, and in which colours.
// Kept apart from the SDL code so that the arithmetic can be tested alone.
#pragma once

#include <array>
#include <cstdint>

namespace host::window {

inline constexpr int pictureWidth = 320;
inline constexpr int pictureHeight = 200;
// With tall pixels the 200 rows fill the height of a 4:3 picture, as they
// did on a PC's monitor: 320 x 240 square units.
inline constexpr int tallPictureHeight = 240;

struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(PictureRect, PictureRect) = default;
};

// The picture's place in an output of the given size in pixels: the
// largest whole-number scale that fits, centred, with black bars around.
// An output smaller than one picture gets the picture shrunk to fit.
PictureRect pictureRect(int outputWidth, int outputHeight, bool tallPixels);

// The largest whole scale at which the window fits a desktop area of the
// given size, and at least 1.
int fittingScale(int desktopWidth, int desktopHeight, bool tallPixels);

// A 6-bit palette component widened to 8 bits by repeating its top bits:
// 0 gives 0, 63 gives 255, 42 gives 170, 21 gives 85.
constexpr std::uint8_t widenComponent(std::uint8_t value) {
    const unsigned v = value & 0x3Fu;
    return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

// The palette (256 entries of red, green, blue, 6 bits each) as 0xAARRGGBB
// values with full alpha.
std::array<std::uint32_t, 256> argbPalette(const std::uint8_t* palette);

}  // namespace host::window
