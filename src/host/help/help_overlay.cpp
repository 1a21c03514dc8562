// The help screen's text and its drawing.
#include "host/help/help_overlay.h"

#include "console/screen/font.h"

#include <cstring>

namespace host {
namespace {

// Doubles as the row stride in drawText: one pixel line down is 320 bytes further on.
constexpr int width = 320;
constexpr int height = 200;

// An entry's index fixes its text row, so the empty strings hold blank rows. 24 rows of 8 pixels
// fill 192 lines; the last 8 stay black.
constexpr std::array<std::string_view, 24> lines{
    "*ZEBO help                    F1 closes",
    "",
    "*Keys",
    " Arrows move   + - colour   M invert",
    " Space paint (again: clear)",
    " Enter take the cell's colour",
    " Esc menu: Up Down, Space runs it",
    " At the prompt: type the name, Enter",
    " Ctrl+Break stops the program",
    "",
    "*Mouse and touch",
    " Left or tap: paint; drag paints along",
    " Right or long press: clear",
    " Middle or Alt+left: take the colour",
    " Wheel: colour (in the menu: entry)",
    " Strip: that colour",
    " Label: choose it; again: run it",
    "",
    "*Words on the screen",
    " NOVO new picture   ABRIR open",
    " SALVAR save   SAIR quit",
    " Cor colour   V row   H column",
    " Nome do arquivo: file name",
    "",
};

// Row and column count from 1. Nothing is clipped, so the text must end by column 40 and row 25.
void drawText(std::uint8_t* pixels, int row, int column, std::string_view text,
              std::uint8_t colour) {
    const auto& font = console::font8x8();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const console::Glyph& glyph = font[static_cast<unsigned char>(text[i])];
        const int left = 8 * (column - 1 + static_cast<int>(i));
        for (int line = 0; line < 8; ++line) {
            // Row 3, column 2 starts at byte 16 * 320 + 8 = 5128.
            std::uint8_t* target = pixels + (8 * (row - 1) + line) * width + left;
            for (int bit = 0; bit < 8; ++bit) {
                // The top bit is the leftmost pixel: 0x81 colours target[0] and target[7]. Clear
                // bits leave the background alone.
                if ((glyph[line] & (0x80 >> bit)) != 0) {
                    target[bit] = colour;
                }
            }
        }
    }
}

}  // namespace

const std::array<std::string_view, 24>& helpLines() {
    return lines;
}

void drawHelpOverlay(std::uint8_t* pixels) {
    // Needed because drawText writes only the set bits; the old picture would show between the
    // strokes.
    std::memset(pixels, 0, static_cast<std::size_t>(width * height));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        const bool heading = line.starts_with('*');
        if (heading) {
            // Headings thus start one cell left of the entries, which keep their leading space.
            line.remove_prefix(1);
        }
        drawText(pixels, static_cast<int>(i) + 1, 2, line, heading ? 14 : 15);
    }
}

}  // namespace host
