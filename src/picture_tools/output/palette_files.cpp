// The five palette formats.
#include "picture_tools/output/palette_files.h"

#include "console/screen/palette.h"
#include "picture_tools/colours/colour_match.h"
#include "picture_tools/output/code_export.h"

#include <cstdio>

namespace picture_tools {

namespace {

// Turns the VGA palette into the bytes of one palette file, picked by format. The text forms and
// the colour table walk the indexes 0 to 255 and take each entry through widened(), so they agree
// on the 8-bit values. The 6-bit form copies the palette's bytes unchanged, and the assembly forms
// go to the code export together with the label, which the other forms ignore.
constexpr int entries = 256;

struct Entry {
    int red, green, blue;
};

Entry widened(int index) {
    // Entries lie one after another, three bytes each: index 2 reads bytes 6, 7 and 8.
    const auto& vga = console::defaultPalette();
    return {console::widenComponent(vga[index * 3]), console::widenComponent(vga[index * 3 + 1]),
            console::widenComponent(vga[index * 3 + 2])};
}

std::string gimp() {
    std::string text = "GIMP Palette\nName: VGA\nColumns: 16\n#\n";
    for (int index = 0; index < entries; ++index) {
        const Entry e = widened(index);
        // The longest line, for index 255, is at most 22 characters and the closing zero, so 48
        // leaves room.
        char line[48];
        std::snprintf(line, sizeof line, "%3d %3d %3d\tIndex %d\n", e.red, e.green, e.blue, index);
        text += line;
    }
    return text;
}

std::string jasc() {
    std::string text = "JASC-PAL\r\n0100\r\n256\r\n";
    for (int index = 0; index < entries; ++index) {
        const Entry e = widened(index);
        text += std::to_string(e.red) + " " + std::to_string(e.green) + " " +
                std::to_string(e.blue) + "\r\n";
    }
    return text;
}

std::string hex() {
    std::string text;
    for (int index = 0; index < entries; ++index) {
        const Entry e = widened(index);
        // Exactly full: six digits, the newline and the closing zero. Anything longer would be cut
        // by snprintf and lose its newline.
        char line[8];
        std::snprintf(line, sizeof line, "%02x%02x%02x\n", e.red, e.green, e.blue);
        text += line;
    }
    return text;
}

std::string act() {
    std::string bytes;
    for (int index = 0; index < entries; ++index) {
        const Entry e = widened(index);
        // Raw bytes without separators or header, 768 in all.
        bytes += static_cast<char>(e.red);
        bytes += static_cast<char>(e.green);
        bytes += static_cast<char>(e.blue);
    }
    return bytes;
}

std::string sixBit() {
    const auto& vga = console::defaultPalette();
    return std::string(vga.begin(), vga.end());
}

}  // namespace

std::string paletteFile(PaletteFormat format, const std::string& label) {
    switch (format) {
    case PaletteFormat::gimp:
        return gimp();
    case PaletteFormat::jasc:
        return jasc();
    case PaletteFormat::hex:
        return hex();
    case PaletteFormat::act:
        return act();
    case PaletteFormat::sixBit:
        return sixBit();
    case PaletteFormat::nasm:
        return nasmPalette(label);
    case PaletteFormat::gas:
        return gasPalette(label);
    }
    return {};
}

}  // namespace picture_tools
