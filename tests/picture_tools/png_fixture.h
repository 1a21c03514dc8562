// PNGs for and from the picture tools' tests, made and read with libpng
// directly and without any transformation, so that the test sees the file
// as it is: the header's fields, the palette, the tRNS chunk, the samples.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tool_testing {

struct PngSpec {
    int width = 20;
    int height = 20;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;      // PNG_COLOR_TYPE_PALETTE
    std::vector<png_byte> paletteAlpha;  // a tRNS chunk for a palette
    // Row after row, pixel after pixel, every channel of the colour type
    // (grey; grey, alpha; red, green, blue; red, green, blue, alpha; or the
    // index), each from 0 to 2^bitDepth - 1.
    std::vector<std::uint16_t> samples;
};

// The channels a pixel of the colour type has.
int channelsOf(int colourType);

// An 8-bit RGBA spec of the size, every pixel the same.
PngSpec rgbaSpec(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                 std::uint8_t alpha);

void writePng(const std::string& path, const PngSpec& spec);
std::string pngBytes(const PngSpec& spec);

struct PngFile {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colourType = -1;
    int bitDepth = 0;
    int interlace = 0;
    std::vector<png_color> palette;
    bool hasTrns = false;
    std::vector<png_byte> trnsAlpha;
    // The rows as stored (for 8-bit indexed: one index a pixel).
    std::vector<std::uint8_t> pixels;
    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Reads a PNG as it is; fails the test (and gives an empty PngFile) when
// libpng cannot read it.
PngFile readPng(const std::string& path);
PngFile readPngBytes(const std::string& bytes);

}  // namespace tool_testing
