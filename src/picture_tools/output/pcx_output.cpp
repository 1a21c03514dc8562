// The PCX's bytes: the 128-byte header, the encoded lines, the palette.
//
// A run is a count byte (0xC0 | count, up to 63) and the value; a single
// byte below 0xC0 stands for itself. Runs never go past the end of a line,
// since some readers decode one line at a time.
#include "picture_tools/output/pcx_output.h"

#include "console/screen/palette.h"
#include "picture_tools/output/png_output.h"

#include <cstdint>
#include <vector>

namespace picture_tools {

namespace {

constexpr std::size_t headerSize = 128;
constexpr int longestRun = 63;
constexpr std::uint8_t runMark = 0xC0;
constexpr char paletteMarker = 12;
constexpr std::uint32_t dotsAnInch = 72;

void put16(std::string& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void encodeLine(std::string& out, const std::uint8_t* line, std::size_t length) {
    std::size_t at = 0;
    while (at < length) {
        const std::uint8_t value = line[at];
        std::size_t run = 1;
        while (at + run < length && line[at + run] == value && run < longestRun) {
            ++run;
        }
        if (run > 1 || value >= runMark) {
            out += static_cast<char>(runMark | run);
        }
        out += static_cast<char>(value);
        at += run;
    }
}

}  // namespace

std::string picturePcx(const Colours& colours, int scale) {
    const std::uint32_t side = static_cast<std::uint32_t>(pictureSide * scale);
    // A line's bytes must be even; 20 N always is.
    const std::uint32_t lineBytes = (side + 1) / 2 * 2;
    std::string out(headerSize, '\0');
    out[0] = 10;       // the maker's mark
    out[1] = 5;        // version 5: 256 colours
    out[2] = 1;        // run-length encoded
    out[3] = 8;        // bits a pixel in each plane
    put16(out, 4, 0);  // xmin, ymin, xmax, ymax
    put16(out, 6, 0);
    put16(out, 8, side - 1);
    put16(out, 10, side - 1);
    put16(out, 12, dotsAnInch);
    put16(out, 14, dotsAnInch);
    // 16 to 63: the 16-colour palette, unused at 8 bits; 64: reserved.
    out[65] = 1;  // planes
    put16(out, 66, lineBytes);
    put16(out, 68, 1);  // the palette is colour, not grey
    // 70 to 127: screen size and filler, 0.
    std::vector<std::uint8_t> line(lineBytes, 0);
    for (std::uint32_t y = 0; y < side; ++y) {
        paintPictureRow(colours, scale, static_cast<int>(y) / scale, line.data());
        encodeLine(out, line.data(), line.size());
    }
    out += paletteMarker;
    const auto& vga = console::defaultPalette();
    for (const std::uint8_t component : vga) {
        out += static_cast<char>(console::widenComponent(component));
    }
    return out;
}

}  // namespace picture_tools
