// The BMP's bytes, laid out field by field, little-endian.
#include "picture_tools/output/bmp_output.h"

#include "console/screen/palette.h"
#include "picture_tools/output/png_output.h"

#include <cstdint>
#include <vector>

namespace picture_tools {

namespace {

constexpr std::uint32_t fileHeaderSize = 14;
constexpr std::uint32_t infoHeaderSize = 40;
constexpr std::uint32_t paletteSize = 256 * 4;
// 72 dots an inch, as pixels a metre: what programs assume when they are
// told nothing.
constexpr std::uint32_t pixelsAMetre = 2835;

void put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

}  // namespace

std::string pictureBmp(const Colours& colours, int scale) {
    const std::uint32_t side = static_cast<std::uint32_t>(pictureSide * scale);
    const std::uint32_t stride = (side + 3) / 4 * 4;
    const std::uint32_t pixelOffset = fileHeaderSize + infoHeaderSize + paletteSize;
    const std::uint32_t pixelBytes = stride * side;
    std::string out;
    out.reserve(pixelOffset + pixelBytes);
    // BITMAPFILEHEADER
    out += "BM";
    put32(out, pixelOffset + pixelBytes);
    put32(out, 0);  // two reserved words
    put32(out, pixelOffset);
    // BITMAPINFOHEADER: a positive height, so rows go from the bottom up.
    put32(out, infoHeaderSize);
    put32(out, side);
    put32(out, side);
    put16(out, 1);  // planes
    put16(out, 8);  // bits a pixel
    put32(out, 0);  // BI_RGB: not compressed
    put32(out, pixelBytes);
    put32(out, pixelsAMetre);
    put32(out, pixelsAMetre);
    put32(out, 256);  // colours used
    put32(out, 0);    // colours important: all
    // The palette as blue, green, red and a reserved byte.
    const auto& vga = console::defaultPalette();
    for (int i = 0; i < 256; ++i) {
        out += static_cast<char>(console::widenComponent(vga[i * 3 + 2]));
        out += static_cast<char>(console::widenComponent(vga[i * 3 + 1]));
        out += static_cast<char>(console::widenComponent(vga[i * 3]));
        out += '\0';
    }
    std::vector<std::uint8_t> row(stride, 0);
    for (std::uint32_t y = side; y-- > 0;) {
        paintPictureRow(colours, scale, static_cast<int>(y) / scale, row.data());
        out.append(reinterpret_cast<const char*>(row.data()), row.size());
    }
    return out;
}

}  // namespace picture_tools
