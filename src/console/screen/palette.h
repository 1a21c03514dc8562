// The VGA default 256-colour palette that the display mode starts with.
#pragma once

#include <array>
#include <cstdint>

namespace console {

// 256 entries of red, green, blue, 6 bits each.
const std::array<std::uint8_t, 256 * 3>& defaultPalette();

}  // namespace console
