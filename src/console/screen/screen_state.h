// The record of the 320 x 200 x 256 display: framebuffer, palette, text
// cursor and colours. Plain data, owned by Screen.
#pragma once

#include <array>
#include <cstdint>

namespace console {

using ColourIndex = std::uint8_t;

inline constexpr int screenWidth = 320;
inline constexpr int screenHeight = 200;
inline constexpr int textColumns = 40;
inline constexpr int textRows = 25;
// Rows 1 to 24 scroll; row 25 lies below the text window.
inline constexpr int textWindowBottom = 24;

struct ScreenState {
    std::array<std::uint8_t, screenWidth * screenHeight> framebuffer{};
    // 256 entries of red, green, blue, 6 bits each.
    std::array<std::uint8_t, 256 * 3> palette{};
    std::uint8_t cursorRow = 1;
    std::uint8_t cursorColumn = 1;  // 41 means past the last column
    ColourIndex textColour = 15;
    ColourIndex backgroundColour = 0;
    bool graphicsMode = false;
    // While on, row 25 shows the function-key labels and clearing the
    // screen writes them again.
    bool functionKeyRow = false;
    // Changes whenever the framebuffer or the palette does, so a host can
    // tell cheaply whether there is anything new to show.
    std::uint32_t version = 0;
};

}  // namespace console
