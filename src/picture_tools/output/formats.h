// The formats a picture can be converted to, by the names that --to takes
// and by the extensions of output file names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace picture_tools {

enum class Format { picture, png, gif, bmp, pcx, c, nasm, gas, basic, raw, json };

// By --to: picture, png, gif, bmp, pcx, c, asm, gas, bas, raw, json.
std::optional<Format> formatByName(std::string_view name);
// By the file name's extension, in any letter case: .txt .pic .png .gif
// .bmp .pcx .c .h .asm .inc .s .bas .raw .bin .json.
std::optional<Format> formatOfPath(const std::string& path);
// The image formats (PNG, GIF, BMP, PCX), which take --scale.
bool isImageFormat(Format format);

// The --to name of a format, and the extension that a batch gives it.
std::string_view formatName(Format format);
std::string_view formatExtension(Format format);

// The palette files of `zebo palette`.
enum class PaletteFormat { gimp, jasc, hex, act, sixBit, nasm, gas };

// By --to: gpl, pal, hex, act, bin, asm, gas; or by the extension, in any
// letter case: .gpl .pal .hex .act .bin, .asm and .inc (NASM), .s.
std::optional<PaletteFormat> paletteFormatByName(std::string_view name);
std::optional<PaletteFormat> paletteFormatOfPath(const std::string& path);

}  // namespace picture_tools
