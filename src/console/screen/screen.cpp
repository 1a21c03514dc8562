// The screen service over ScreenState: the display mode, the text output
// rules (fit rule, character rule, line end, scrolling of rows 1 to 24) and
// the pixel drawing with its clipping.
#include "console/screen/screen.h"

#include "console/numbers/integer_conversion.h"
#include "console/run/run_errors.h"
#include "console/screen/font.h"
#include "console/screen/palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace console {

namespace {

// Keeps a 320 x 200 picture of one byte per pixel and draws text and pixels into it. Printed text
// passes from the fit rule to single characters, which wrap at the row's end, and then to glyph
// drawing; teletype output has its own line end over all 25 rows. Pixel operations need the
// graphics mode set first and share one clipped store, while the text path makes no mode check. A
// change to the picture also raises the state's version, which the frame view exposes by pointer
// beside the pixels.
constexpr int cellSize = 8;
constexpr ColourIndex consoleColour = 7;
constexpr std::uint8_t lineEndCode = 13;
constexpr std::uint8_t bellCode = 7;

// One glyph row byte turned into eight pixel masks, leftmost pixel first in
// memory, so a row of a cell is drawn with one 8-byte store.
constexpr std::array<std::uint64_t, 256> buildRowMasks() {
    std::array<std::uint64_t, 256> masks{};
    for (unsigned bits = 0; bits < 256; ++bits) {
        std::uint64_t mask = 0;
        for (unsigned pixel = 0; pixel < 8; ++pixel) {
            // Bit 7 is the leftmost pixel and goes to the lowest byte, which comes first in memory
            // on a little-endian machine: 0xC0 gives 0x000000000000FFFF, the two left pixels. A
            // big-endian machine would mirror each glyph.
            if (bits & (0x80u >> pixel)) {
                mask |= std::uint64_t{0xFF} << (8 * pixel);
            }
        }
        masks[bits] = mask;
    }
    return masks;
}

constexpr std::array<std::uint64_t, 256> rowMasks = buildRowMasks();

// Only these ten codes are kept from the font; the other codes below 32 are drawn as glyphs.
bool isControlCode(std::uint8_t code) {
    switch (code) {
    case 7:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 28:
    case 29:
    case 30:
    case 31:
        return true;
    default:
        return false;
    }
}

bool onScreen(int x, int y) {
    return x >= 0 && x < screenWidth && y >= 0 && y < screenHeight;
}

// A float coordinate to the nearest whole number, halves to even. A value
// beyond the 16-bit range can only be off the screen, so it is pushed there.
int roundCoordinate(float value) {
    // Halves go to even under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    float rounded = std::nearbyint(value);
    // The test is negated so that a NaN, which fails both comparisons, also takes this branch and
    // never reaches the cast.
    if (!(rounded >= std::numeric_limits<std::int16_t>::min() &&
          rounded <= std::numeric_limits<std::int16_t>::max())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(rounded);
}

}  // namespace

void Screen::requireGraphicsMode() const {
    if (!state_.graphicsMode) {
        run_.fatalError(error::illegalFunctionCall);
    }
}

void Screen::setGraphicsMode() {
    ++operations_;
    // A repeated call leaves the picture, cursor and colours as they are.
    if (state_.graphicsMode) {
        return;
    }
    std::string reason;
    // The display opens before ScreenState changes, so a failed open leaves the mode off and the
    // state as it was.
    if (!host_.openDisplay(frame(), reason)) {
        run_.fatalError(error::illegalFunctionCall);
    }
    state_.graphicsMode = true;
    state_.textColour = 15;
    state_.backgroundColour = 0;
    state_.framebuffer.fill(0);
    state_.cursorRow = 1;
    state_.cursorColumn = 1;
    state_.palette = defaultPalette();
    ++state_.version;
}

void Screen::clearScreen() {
    ++operations_;
    state_.framebuffer.fill(state_.backgroundColour);
    state_.cursorRow = 1;
    state_.cursorColumn = 1;
    ++state_.version;
    // The fill has just wiped row 25, so the labels must come after it. They are drawn at fixed
    // cells, and the cursor stays at row 1, column 1.
    if (state_.functionKeyRow) {
        drawFunctionKeyLabels();
    }
}

void Screen::setTextColour(int colour) {
    ++operations_;
    state_.textColour = toColourIndex(run_, colour);
}

void Screen::locate(int row, int column) {
    ++operations_;
    // The range check must precede the narrowing to 8 bits, where 257 would pass as 1.
    if (row < 1 || row > textRows || column < 1 || column > textColumns) {
        run_.fatalError(error::illegalFunctionCall);
    }
    state_.cursorRow = static_cast<std::uint8_t>(row);
    state_.cursorColumn = static_cast<std::uint8_t>(column);
}

// The column is kept, even when it stands at 41.
void Screen::locateRow(int row) {
    ++operations_;
    if (row < 1 || row > textRows) {
        run_.fatalError(error::illegalFunctionCall);
    }
    state_.cursorRow = static_cast<std::uint8_t>(row);
}

void Screen::printText(std::string_view text, bool lineEndAfter) {
    ++operations_;
    // The fit rule: at column 38 three columns are left, so "abc" stays on the row and "abcd"
    // starts on the next one. Control codes count towards the length. From column 1 a longer text
    // is not moved and simply wraps.
    const int columnsLeft = state_.cursorColumn > textColumns ? 0 : 41 - state_.cursorColumn;
    if (static_cast<int>(text.size()) > columnsLeft && state_.cursorColumn != 1) {
        lineEnd();
    }
    for (char c : text) {
        const auto code = static_cast<std::uint8_t>(c);
        if (!isControlCode(code)) {
            writeCharacter(code);
        } else if (code == lineEndCode) {
            lineEnd();
        } else if (code == bellCode) {
            host_.bell();
        }
        // The other control codes have no effect on this screen.
    }
    if (lineEndAfter) {
        lineEnd();
    }
}

void Screen::writeCharacter(std::uint8_t code) {
    // The wrap waits for the next character. Forty characters leave the cursor at 41, so a line
    // end after them moves down one row, not two.
    if (state_.cursorColumn > textColumns) {
        lineEnd();
    }
    drawGlyph(state_.cursorRow, state_.cursorColumn, code, state_.textColour);
    ++state_.cursorColumn;
}

void Screen::lineEnd() {
    state_.cursorColumn = 1;
    // From row 24, and also from row 25 where locate can put the cursor, the window scrolls and
    // the cursor ends on row 24.
    if (state_.cursorRow < textWindowBottom) {
        ++state_.cursorRow;
    } else {
        scrollTextWindow();
        state_.cursorRow = textWindowBottom;
    }
}

void Screen::toggleCursorMark(bool lowerHalf) {
    // Past the last column the mark stands on the last cell of the row.
    const int column = std::min<int>(state_.cursorColumn, textColumns);
    const int x0 = (column - 1) * cellSize;
    const int y0 = (state_.cursorRow - 1) * cellSize;
    // The multiplication copies the colour into all eight bytes, 15 becoming 0x0F0F0F0F0F0F0F0F.
    // The mark is undone only if the cursor cell and text colour are the same at the second call.
    const std::uint64_t colour = state_.textColour * std::uint64_t{0x0101010101010101};
    for (int line = lowerHalf ? 4 : 0; line < cellSize; ++line) {
        std::uint8_t* pixels = &state_.framebuffer[(y0 + line) * screenWidth + x0];
        std::uint64_t row;
        std::memcpy(&row, pixels, sizeof row);
        row ^= colour;
        std::memcpy(pixels, &row, sizeof row);
    }
    ++state_.version;
}

void Screen::setFunctionKeyRow(bool on) {
    state_.functionKeyRow = on;
    if (on) {
        drawFunctionKeyLabels();
    } else {
        fillTextRows(textRows, textRows, 0);
    }
}

void Screen::drawFunctionKeyLabels() {
    for (int column = 1; column <= textColumns; ++column) {
        const bool label = (column - 1) % 8 == 0;
        // Columns 1, 9, 17, 25 and 33 get the digits 1 to 5, column 17 for example '1' + 16 / 8 =
        // '3'. The blanks between them overwrite whatever stood on the row.
        const auto code = static_cast<std::uint8_t>(label ? '1' + (column - 1) / 8 : ' ');
        drawGlyph(textRows, column, code, state_.textColour);
    }
}

// Leaves the text colour and the operation count alone. Unlike printText it has no fit rule, and
// it draws codes such as tab as glyphs.
void Screen::teletype(std::string_view bytes) {
    auto newLine = [this] {
        state_.cursorColumn = 1;
        if (state_.cursorRow < textRows) {
            ++state_.cursorRow;
        } else {
            // The console scrolls the whole screen, row 25 included.
            std::memmove(state_.framebuffer.data(),
                         state_.framebuffer.data() + cellSize * screenWidth,
                         (screenHeight - cellSize) * screenWidth);
            // After the move the last text row still holds its old pixels, so it is blanked; the
            // cursor stays on row 25.
            std::fill(state_.framebuffer.end() - cellSize * screenWidth, state_.framebuffer.end(),
                      std::uint8_t{0});
            ++state_.version;
        }
    };
    for (char c : bytes) {
        switch (static_cast<std::uint8_t>(c)) {
        case '\r':
            state_.cursorColumn = 1;
            break;
        case '\n':
            newLine();
            break;
        case bellCode:
            host_.bell();
            break;
        case '\b':
            // Backspace only moves the cursor: it erases nothing and stops at column 1.
            if (state_.cursorColumn > 1) {
                --state_.cursorColumn;
            }
            break;
        default:
            if (state_.cursorColumn > textColumns) {
                newLine();
            }
            drawGlyph(state_.cursorRow, state_.cursorColumn, static_cast<std::uint8_t>(c),
                      consoleColour);
            ++state_.cursorColumn;
            break;
        }
    }
}

void Screen::plot(int x, int y, int colour) {
    ++operations_;
    requireGraphicsMode();
    // Only the low byte of the colour counts: 256 draws colour 0 and -1 draws 255.
    setPixel(x, y, static_cast<ColourIndex>(colour & 0xFF));
}

void Screen::plot(float x, float y, int colour) {
    ++operations_;
    requireGraphicsMode();
    // Rounding comes before clipping: -0.4 lands on 0 and is drawn, 319.5 rounds to 320 and is
    // skipped.
    setPixel(roundCoordinate(x), roundCoordinate(y), static_cast<ColourIndex>(colour & 0xFF));
}

void Screen::unplot(int x, int y) {
    ++operations_;
    requireGraphicsMode();
    setPixel(x, y, state_.backgroundColour);
}

void Screen::drawBox(int x1, int y1, int x2, int y2, int colour) {
    ++operations_;
    requireGraphicsMode();
    const auto c = static_cast<ColourIndex>(colour & 0xFF);
    const int left = std::min(x1, x2);
    const int right = std::max(x1, x2);
    const int top = std::min(y1, y2);
    const int bottom = std::max(y1, y2);
    auto horizontal = [&](int y) {
        // Clipping the loop bounds keeps huge coordinates from costing long loops. A side whose
        // own y is off the screen is dropped by setPixel, not moved to the edge.
        for (int x = std::max(left, 0); x <= std::min(right, screenWidth - 1); ++x) {
            setPixel(x, y, c);
        }
    };
    auto vertical = [&](int x) {
        for (int y = std::max(top, 0); y <= std::min(bottom, screenHeight - 1); ++y) {
            setPixel(x, y, c);
        }
    };
    horizontal(y2);
    horizontal(y1);
    vertical(x2);
    vertical(x1);
}

void Screen::setPixel(int x, int y, ColourIndex colour) {
    if (onScreen(x, y)) {
        state_.framebuffer[y * screenWidth + x] = colour;
        ++state_.version;
    }
}

// Row and column are 1-based and unchecked here, so callers must keep them within 25 and 40. Row
// 2, column 3 starts at byte 2560 + 16 = 2576.
void Screen::drawGlyph(int row, int column, std::uint8_t code, ColourIndex colour) {
    const Glyph& glyph = font8x8()[code];
    const std::uint64_t fill = colour * std::uint64_t{0x0101010101010101};
    std::uint8_t* pixels =
        &state_.framebuffer[(row - 1) * cellSize * screenWidth + (column - 1) * cellSize];
    for (int line = 0; line < cellSize; ++line) {
        // Pixels outside the glyph become 0, not the background colour, so the whole cell is
        // replaced.
        const std::uint64_t bits = rowMasks[glyph[line]] & fill;
        std::memcpy(pixels + line * screenWidth, &bits, sizeof bits);
    }
    ++state_.version;
}

// Both rows are 1-based and inclusive: row 24 alone covers bytes 58880 to 61439.
void Screen::fillTextRows(int firstRow, int lastRow, ColourIndex colour) {
    std::fill(state_.framebuffer.begin() + (firstRow - 1) * cellSize * screenWidth,
              state_.framebuffer.begin() + lastRow * cellSize * screenWidth, colour);
    ++state_.version;
}

void Screen::scrollTextWindow() {
    constexpr int windowBytes = textWindowBottom * cellSize * screenWidth;
    // Source and target overlap, which memmove allows. Rows 2 to 24 move up, 58880 bytes, and row
    // 25 from byte 61440 on is untouched.
    std::memmove(state_.framebuffer.data(), state_.framebuffer.data() + cellSize * screenWidth,
                 windowBytes - cellSize * screenWidth);
    fillTextRows(textWindowBottom, textWindowBottom, 0);
}

}  // namespace console
