// Pixels into values, row by row.
#include "picture_tools/colours/pixel_values.h"

#include "console/screen/palette.h"
#include "picture_tools/picture.h"

#include <string>

namespace picture_tools {

namespace {

// Turns the rows of a decoded image into 32-bit cell values. The PixelReader constructor decides
// once whether the palette allows reading by index and works out the value of each palette entry.
// convert then looks indexed pixels up in that table, and packs the pixels of other images
// straight from their four bytes. On both routes a pixel of the key colour becomes 0.
bool isKey(const std::optional<Rgb>& key, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return key && key->red == red && key->green == green && key->blue == blue;
}

}  // namespace

bool isVgaPalette(std::span<const Rgba> palette) {
    const auto& vga = console::defaultPalette();
    // An empty palette would pass the loop with nothing compared, so it is refused here. One
    // shorter than 256 is compared with the first VGA entries only.
    if (palette.empty() || palette.size() > 256) {
        return false;
    }
    for (std::size_t i = 0; i < palette.size(); ++i) {
        if (!isWidening(palette[i].red, vga[i * 3]) ||
            !isWidening(palette[i].green, vga[i * 3 + 1]) ||
            !isWidening(palette[i].blue, vga[i * 3 + 2])) {
            return false;
        }
    }
    return true;
}

PixelReader::PixelReader(const RasterHeader& header, std::optional<Rgb> key)
    : byIndex_(header.indexed && isVgaPalette(header.palette)),
      indexed_(header.indexed),
      width_(header.width),
      key_(key) {
    if (!indexed_) {
        return;
    }
    for (std::size_t index = 0; index < header.palette.size(); ++index) {
        const Rgba& entry = header.palette[index];
        const bool keyed = isKey(key_, entry.red, entry.green, entry.blue);
        if (byIndex_) {
            // Alpha 127 makes the entry 0, while 128 keeps its index.
            const bool empty = keyed || entry.alpha < opaqueAlpha;
            entryValues_.push_back(empty ? 0 : static_cast<std::uint32_t>(index));
        } else {
            entryValues_.push_back(keyed ? 0 : packed(entry));
        }
    }
}

void PixelReader::convert(long y, const std::uint8_t* row, std::uint32_t* values) const {
    if (indexed_) {
        for (long x = 0; x < width_; ++x) {
            const std::uint8_t index = row[x];
            // A row byte can be up to 255 whatever the palette's length: with 16 entries, index 16
            // is the first refused.
            if (index >= entryValues_.size()) {
                throw ToolError("pixel (row " + std::to_string(y + 1) + ", column " +
                                std::to_string(x + 1) + ") is index " + std::to_string(index) +
                                ", past the end of the palette of " +
                                std::to_string(entryValues_.size()) + " entries");
            }
            values[x] = entryValues_[index];
        }
        return;
    }
    for (long x = 0; x < width_; ++x) {
        // The key is compared without alpha.
        const std::uint8_t* pixel = row + x * 4;
        values[x] = isKey(key_, pixel[0], pixel[1], pixel[2])
                        ? 0
                        : packed({pixel[0], pixel[1], pixel[2], pixel[3]});
    }
}

}  // namespace picture_tools
