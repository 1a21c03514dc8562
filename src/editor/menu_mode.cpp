// Menu mode: a highlight over the four labels, and the two actions that
// need no file: a new picture and quit. Neither asks anything; the picture
// keeper keeps what they would throw away.
#include "editor/editor.h"

#include <string_view>

namespace editor {

namespace {

constexpr std::string_view upKey{"\0H", 2};
constexpr std::string_view downKey{"\0P", 2};
constexpr std::string_view escapeKey = "\x1B";

}  // namespace

Editor::Place Editor::menuLoop() {
    console::Screen& screen = console_.screen;
    for (;;) {
        at(0x0480);
        screen.locate(18 + static_cast<int>(state_.prevChoice), 2);
        at(0x0484);
        screen.setTextColour(15);
        at(0x0488);
        screen.printText(state_.menuLabels[static_cast<int>(state_.prevChoice)], true);
        at(0x048C);
        screen.locate(18 + static_cast<int>(state_.choice), 2);
        at(0x0490);
        screen.setTextColour(14);
        at(0x0494);
        screen.printText(state_.menuLabels[static_cast<int>(state_.choice)], true);
        at(0x0498);
        state_.prevChoice = state_.choice;

        waitForKey(0x0530, KeyWait::menuMode);
        const console::KeyText& key = state_.keyText;
        at(0x0540);
        if (key == upKey) {
            state_.choice -= 1;
        }
        at(0x0544);
        if (key == downKey) {
            state_.choice += 1;
        }
        at(0x0548);
        if (key == escapeKey) {
            return Place::redrawFrame;
        }
        // choice is 1 to 4 here: a key that moves it is never the space bar.
        at(0x054C);
        if (key == " ") {
            switch (static_cast<int>(state_.choice)) {
            case 1:
                return Place::newPicture;
            case 2:
                return Place::openPicture;
            case 3:
                return Place::savePicture;
            default:
                quitProgram();
            }
        }
        // Falls back to the entry of the last pass: the highlight never wraps.
        at(0x0550);
        if (state_.choice < 1 || state_.choice > 4) {
            state_.choice = state_.prevChoice;
        }
    }
}

// Paints the 400 cells black one by one, as open and save paint them,
// instead of clearing the screen. It asks nothing; the picture it clears is
// kept behind the scenes.
Editor::Place Editor::newPicture() {
    keeper_.leaving(state_.cells, console::Departure::newPicture);
    for (state_.outerIndex = 1; state_.outerIndex <= 20; state_.outerIndex += 1) {
        at(0x0580);
        for (state_.innerIndex = 1; state_.innerIndex <= 20; state_.innerIndex += 1) {
            const int r = static_cast<int>(state_.outerIndex);
            const int c = static_cast<int>(state_.innerIndex);
            at(0x0584);
            state_.cells[r][c] = 0;
            paintCell(r, c, cellColour(r, c), 0x0588);
        }
    }
    return Place::redrawFrame;
}

void Editor::quitProgram() {
    at(0x0700);
    console_.run.endProgram();
}

}  // namespace editor
