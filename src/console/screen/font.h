// The 8 x 8 code page 437 font: 256 glyphs of 8 bytes, byte 0 the top pixel
// row, the most significant bit the leftmost pixel.
#pragma once

#include <array>
#include <cstdint>

namespace console {

using Glyph = std::array<std::uint8_t, 8>;

const std::array<Glyph, 256>& font8x8();

}  // namespace console
