// The names and extensions of the formats, in one table each.
#include "picture_tools/output/formats.h"

#include "picture_tools/files/input_file.h"

#include <array>
#include <utility>

namespace picture_tools {

namespace {

// Translates the words of --to and the extensions of output files into Format and PaletteFormat
// values, and a Format back into its name and extension. Each lookup walks a small constant table
// and stops at the first match; without one it gives nullopt, or an empty view on the way back.
// Pictures and palettes have separate tables, so the same text can give a value of either enum,
// depending on the function asked.
struct FormatEntry {
    Format format;
    std::string_view name;
    std::string_view extension;  // the one a batch writes
};

// The length is written out: one entry too few would leave a last one of Format::picture with an
// empty name, which formatByName would then find for an empty string.
constexpr std::array<FormatEntry, 11> formats = {{
    {Format::picture, "picture", ".txt"},
    {Format::png, "png", ".png"},
    {Format::gif, "gif", ".gif"},
    {Format::bmp, "bmp", ".bmp"},
    {Format::pcx, "pcx", ".pcx"},
    {Format::c, "c", ".c"},
    {Format::nasm, "asm", ".asm"},
    {Format::gas, "gas", ".s"},
    {Format::basic, "bas", ".bas"},
    {Format::raw, "raw", ".raw"},
    {Format::json, "json", ".json"},
}};

// Several extensions share a format, so the way back can differ: .h gives Format::c, whose
// formatExtension is .c. Only the path itself still tells a header from a source.
constexpr std::array<std::pair<std::string_view, Format>, 15> extensions = {{
    {".txt", Format::picture},
    {".pic", Format::picture},
    {".png", Format::png},
    {".gif", Format::gif},
    {".bmp", Format::bmp},
    {".pcx", Format::pcx},
    {".c", Format::c},
    {".h", Format::c},
    {".asm", Format::nasm},
    {".inc", Format::nasm},
    {".s", Format::gas},
    {".bas", Format::basic},
    {".raw", Format::raw},
    {".bin", Format::raw},
    {".json", Format::json},
}};

constexpr std::array<std::pair<std::string_view, PaletteFormat>, 7> paletteFormats = {{
    {"gpl", PaletteFormat::gimp},
    {"pal", PaletteFormat::jasc},
    {"hex", PaletteFormat::hex},
    {"act", PaletteFormat::act},
    {"bin", PaletteFormat::sixBit},
    {"asm", PaletteFormat::nasm},
    {"gas", PaletteFormat::gas},
}};

constexpr std::array<std::pair<std::string_view, PaletteFormat>, 8> paletteExtensions = {{
    {".gpl", PaletteFormat::gimp},
    {".pal", PaletteFormat::jasc},
    {".hex", PaletteFormat::hex},
    {".act", PaletteFormat::act},
    {".bin", PaletteFormat::sixBit},
    {".asm", PaletteFormat::nasm},
    {".inc", PaletteFormat::nasm},
    {".s", PaletteFormat::gas},
}};

}  // namespace

// Compares exactly, letter case included: png is found, PNG is not.
std::optional<Format> formatByName(std::string_view name) {
    for (const FormatEntry& entry : formats) {
        if (entry.name == name) {
            return entry.format;
        }
    }
    return std::nullopt;
}

std::optional<Format> formatOfPath(const std::string& path) {
    for (const auto& [extension, format] : extensions) {
        if (hasExtension(path, extension)) {
            return format;
        }
    }
    return std::nullopt;
}

// Lists the formats by hand, so a new image format must be added here as well as to the tables.
bool isImageFormat(Format format) {
    return format == Format::png || format == Format::gif || format == Format::bmp ||
           format == Format::pcx;
}

// The view points at a string literal, so it stays valid for the whole run.
std::string_view formatName(Format format) {
    for (const FormatEntry& entry : formats) {
        if (entry.format == format) {
            return entry.name;
        }
    }
    return {};
}

std::string_view formatExtension(Format format) {
    for (const FormatEntry& entry : formats) {
        if (entry.format == format) {
            return entry.extension;
        }
    }
    return {};
}

std::optional<PaletteFormat> paletteFormatByName(std::string_view name) {
    for (const auto& [entryName, format] : paletteFormats) {
        if (entryName == name) {
            return format;
        }
    }
    return std::nullopt;
}

std::optional<PaletteFormat> paletteFormatOfPath(const std::string& path) {
    for (const auto& [extension, format] : paletteExtensions) {
        if (hasExtension(path, extension)) {
            return format;
        }
    }
    return std::nullopt;
}

}  // namespace picture_tools
