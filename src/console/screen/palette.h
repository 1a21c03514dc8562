// The VGA default 256-colour palette that the display mode starts with.
#pragma once

#include <array>
#include <cstdint>

namespace console {

// 256 entries of red, green, blue, 6 bits each.
const std::array<std::uint8_t, 256 * 3>& defaultPalette();

// A 6-bit palette component widened to 8 bits by repeating its top bits,
// as the screen, the snapshots and the PNG output all show it: 0 gives 0,
// 63 gives 255, 42 gives 170, 21 gives 85.
constexpr std::uint8_t widenComponent(std::uint8_t value) {
    const unsigned v = value & 0x3Fu;
    return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

}  // namespace console
