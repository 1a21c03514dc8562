// The help screen: every line fits the 40-column screen with a column to
// spare on each side, it names every Portuguese word of the screen, and it
// covers the whole screen without touching anything but the copy it is
// drawn into.
#include "host/help/help_overlay.h"
#include "console/screen/font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(HelpOverlay, EveryLineFitsAndTheScreensWordsAreExplained) {
    std::string all;
    for (std::string_view line : host::helpLines()) {
        if (line.starts_with('*')) {
            line.remove_prefix(1);
        }
        EXPECT_LE(line.size(), 38u) << line;
        all += std::string(line) + "\n";
    }
    for (const char* word :
         {"NOVO", "ABRIR", "SALVAR", "SAIR", "Cor", "V row", "H column", "Nome do arquivo", "F1"}) {
        EXPECT_NE(all.find(word), std::string::npos) << word;
    }
}

TEST(HelpOverlay, DrawsTheTextInTheFontOverBlack) {
    std::vector<std::uint8_t> screen(64000, 9);
    host::drawHelpOverlay(screen.data());
    // Every pixel is the panel's black or the text's white or yellow.
    for (const std::uint8_t pixel : screen) {
        ASSERT_TRUE(pixel == 0 || pixel == 14 || pixel == 15);
    }
    // Row 1 from column 2 is the heading, in yellow: its first glyph's
    // pixels exactly.
    const std::string_view heading = host::helpLines()[0];
    const auto& glyph = console::font8x8()[static_cast<unsigned char>(heading[1])];
    for (int line = 0; line < 8; ++line) {
        for (int bit = 0; bit < 8; ++bit) {
            const bool set = (glyph[line] & (0x80 >> bit)) != 0;
            EXPECT_EQ(screen[line * 320 + 8 + bit], set ? 14 : 0);
        }
    }
}

}  // namespace
