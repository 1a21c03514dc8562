// The pixels of a decoded image as the values that cells are made of, and
// the choice between reading it by index and by colour.
//
// An indexed image whose palette is the VGA palette is read by index: a
// value is the pixel's index, except that an entry the file makes
// transparent (alpha below 128), or whose colour is the --key colour, is 0,
// the empty cell. Any other image is read by colour: a value is the
// pixel's red, green, blue and alpha packed into 32 bits, alpha lowest, and
// a pixel of the --key colour is 0 (transparent). Opaque black packs to
// 0x000000ff, so 0 stands for nothing but a transparent pixel.
#pragma once

#include "picture_tools/colours/colour_match.h"
#include "picture_tools/input/raster.h"

#include <cstdint>
#include <optional>
#include <span>

namespace picture_tools {

// Alpha below this is a transparent pixel: an empty cell.
inline constexpr int opaqueAlpha = 128;

inline std::uint32_t packed(Rgba colour) {
    return (std::uint32_t{colour.red} << 24) | (std::uint32_t{colour.green} << 16) |
           (std::uint32_t{colour.blue} << 8) | colour.alpha;
}

inline Rgba unpacked(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// A value read by colour with every transparent pixel alike (0).
inline std::uint32_t normalised(std::uint32_t value) {
    return (value & 0xFF) < opaqueAlpha ? 0 : value;
}

// Is each entry's colour that of the same entry of the VGA palette, in any
// of the usual widenings of its components?
bool isVgaPalette(std::span<const Rgba> palette);

class PixelReader {
public:
    PixelReader(const RasterHeader& header, std::optional<Rgb> key);

    bool byIndex() const { return byIndex_; }

    // Row y of the raster (as it hands rows over) into width values.
    // Throws ToolError at the first index past the end of the palette,
    // naming it.
    void convert(long y, const std::uint8_t* row, std::uint32_t* values) const;

private:
    bool byIndex_ = false;
    bool indexed_ = false;
    long width_ = 0;
    std::optional<Rgb> key_;
    // Indexed: the value of each entry.
    std::vector<std::uint32_t> entryValues_;
};

}  // namespace picture_tools
