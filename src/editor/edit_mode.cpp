// Edit mode: the refresh of the panels, the cursor and the marker, one key,
// and the validation that puts an out-of-range colour or cursor back where
// it was at the last refresh. Nothing is ever clamped or wrapped.
#include "editor/editor.h"

#include "console/screen/print_number.h"

#include <string_view>

namespace editor {

namespace {

constexpr std::string_view fullBlock = "\xDB";
constexpr std::string_view upKey{"\0H", 2};
constexpr std::string_view downKey{"\0P", 2};
constexpr std::string_view leftKey{"\0K", 2};
constexpr std::string_view rightKey{"\0M", 2};
constexpr std::string_view enterKey = "\r";
constexpr std::string_view escapeKey = "\x1B";

}  // namespace

// Steps 1 to 12: 27 console operations that touch only the cell the cursor
// left, the cell it stands on, the two panels and the marker.
void Editor::refresh() {
    console::Screen& screen = console_.screen;
    at(0x0100);
    screen.setTextColour(7);
    at(0x0104);
    screen.locateRow(12);
    at(0x0108);
    screen.printText("V:", false);
    at(0x010C);
    console::printNumber(screen, state_.row, true);

    at(0x0110);
    screen.setTextColour(7);
    at(0x0114);
    screen.locateRow(13);
    at(0x0118);
    screen.printText("H:", false);
    at(0x011C);
    console::printNumber(screen, state_.col, true);

    const int prevR = static_cast<int>(state_.prevRow);
    const int prevC = static_cast<int>(state_.prevCol);
    at(0x0120);
    screen.setTextColour(cellColour(prevR, prevC));
    at(0x0124);
    screen.locate(prevR + 2, prevC + 9);
    at(0x0128);
    screen.printText(fullBlock, true);
    at(0x012C);
    screen.plot(state_.prevCol + 2, state_.prevRow + 23, cellColour(prevR, prevC));

    at(0x0130);
    screen.unplot(state_.prevColour, 6);

    // The whole field of the colour number is blanked, five columns wide as
    // " 247 ", so a jump from three digits to one leaves no digit behind.
    at(0x0140);
    screen.setTextColour(7);
    at(0x0144);
    screen.locate(11, 1);
    at(0x0148);
    screen.printText("     ", true);

    at(0x0150);
    screen.setTextColour(state_.colour);
    at(0x0154);
    screen.locate(10, 5);
    at(0x0158);
    screen.printText(fullBlock, true);

    at(0x0160);
    screen.setTextColour(7);
    at(0x0164);
    screen.locate(11, 1);
    at(0x0168);
    console::printNumber(screen, state_.colour, true);

    at(0x0170);
    screen.setTextColour(state_.colour);
    at(0x0174);
    screen.locate(static_cast<int>(state_.row) + 2, static_cast<int>(state_.col) + 9);
    at(0x0178);
    screen.printText("#", true);

    at(0x0180);
    screen.plot(state_.col + 2, state_.row + 23, state_.colour);
    at(0x0184);
    screen.plot(static_cast<int>(state_.colour), 6, 15);

    at(0x0190);
    state_.prevColour = state_.colour;
    state_.prevRow = state_.row;
    state_.prevCol = state_.col;
}

Editor::Place Editor::editLoop() {
    for (;;) {
        refresh();
        waitForKey(0x0320, KeyWait::editMode);
        const console::KeyText& key = state_.keyText;

        // Every key goes through all the tests in turn; no key matches two.
        at(0x0330);
        if (key == "+" || key == "=") {
            state_.colour = static_cast<std::int16_t>(state_.colour + 1);
        }
        at(0x0334);
        if (key == "-") {
            state_.colour = static_cast<std::int16_t>(state_.colour - 1);
        }
        at(0x0338);
        if (key == enterKey) {
            state_.colour = cellColour(static_cast<int>(state_.row), static_cast<int>(state_.col));
        }
        at(0x033C);
        if (key == upKey) {
            state_.row -= 1;
        }
        at(0x0340);
        if (key == downKey) {
            state_.row += 1;
        }
        at(0x0344);
        if (key == leftKey) {
            state_.col -= 1;
        }
        at(0x0348);
        if (key == rightKey) {
            state_.col += 1;
        }
        // Only the one-character texts: the Right arrow's "M" never inverts.
        at(0x034C);
        if (key == "M" || key == "m") {
            invertPicture();
        }
        at(0x0350);
        if (key == " ") {
            float& cell = state_.cells[static_cast<int>(state_.row)][static_cast<int>(state_.col)];
            // Exact comparison: a loaded 15.4 differs from colour 15.
            cell = cell == static_cast<float>(state_.colour) ? 0.0f
                                                             : static_cast<float>(state_.colour);
        }
        at(0x0354);
        if (key == escapeKey) {
            return Place::menuLoop;
        }

        // A value taken out of range falls back to the last refresh's.
        at(0x0360);
        if (state_.colour < 1 || state_.colour > 247) {
            state_.colour = state_.prevColour;
        }
        at(0x0364);
        if (state_.row < 1 || state_.row > 20) {
            state_.row = state_.prevRow;
        }
        at(0x0368);
        if (state_.col < 1 || state_.col > 20) {
            state_.col = state_.prevCol;
        }
    }
}

// Every 0 cell becomes 15 and every other cell 0, whatever its colour; a
// loaded 0.4 shows black but is not 0, so it becomes 0.
void Editor::invertPicture() {
    for (state_.outerIndex = 1; state_.outerIndex <= 20; state_.outerIndex += 1) {
        at(0x0400);
        for (state_.innerIndex = 1; state_.innerIndex <= 20; state_.innerIndex += 1) {
            const int r = static_cast<int>(state_.outerIndex);
            const int c = static_cast<int>(state_.innerIndex);
            at(0x0404);
            state_.cells[r][c] = state_.cells[r][c] == 0.0f ? 15.0f : 0.0f;
            paintCell(r, c, static_cast<std::int16_t>(state_.cells[r][c]), 0x0408);
        }
    }
}

}  // namespace editor
