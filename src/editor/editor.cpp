// The editor's run: start-up, then the places handing over to each other,
// and the rescue of an unsaved picture whichever way the run ends.
#include "editor/editor.h"

#include "console/numbers/integer_conversion.h"
#include "editor/call_sites.h"

#include <new>

namespace editor {

// Drives the editor as a loop over places, each returning the next, until a RunEnd thrown from
// inside passes the picture to the keeper and goes on to the caller. Start-up must come first,
// since it fills the variables and sets the graphics mode. The steps announce their call site
// before acting, and the helpers for painting cells and waiting for keys do so too.
void Editor::at(std::uint16_t offset) {
    console_.run.statementCheck(site(offset));
}

void Editor::run() {
    try {
        keeper_.startRun();
        startUp();
        Place place = startFile_ ? Place::openStartFile : Place::redrawFrame;
        for (;;) {
            switch (place) {
            case Place::redrawFrame:
                place = redrawFrame();
                break;
            case Place::editLoop:
                place = editLoop();
                break;
            case Place::menuLoop:
                place = menuLoop();
                break;
            case Place::newPicture:
                place = newPicture();
                break;
            case Place::openPicture:
                place = openPicture();
                break;
            case Place::savePicture:
                place = savePicture();
                break;
            case Place::openStartFile:
                place = openStartFile();
                break;
            }
        }
    } catch (const console::RunEnd& end) {
        // The menu's quit asks nothing, and keeps the picture all the same.
        keeper_.runEnds(state_.cells, end);
        throw;
    } catch (const std::bad_alloc&) {
        // No memory for the program's data: the host says so as it always
        // has, once the picture is kept.
        keeper_.outOfMemory(state_.cells);
        throw;
    }
}

void Editor::startUp() {
    at(0x0010);
    state_.colour = 15;
    state_.row = 1;
    state_.col = 1;
    state_.choice = 1;
    at(0x0014);
    // The first refresh repaints the previous cell, so it must be a valid one. The previous colour
    // keeps its initial 0, left of the strip's columns 1 to 247.
    state_.prevRow = state_.row;
    state_.prevCol = state_.col;
    state_.prevChoice = state_.choice;
    for (state_.outerIndex = 1; state_.outerIndex <= 4; state_.outerIndex += 1) {
        at(0x0018);
        const int entry = static_cast<int>(state_.outerIndex);
        // The labels are 1-based and the stored texts 0-based: entry 1 takes storedLabels[0].
        state_.menuLabels[entry] = storedLabels[entry - 1];
    }
    at(0x0020);
    console_.screen.setGraphicsMode();
    at(0x0024);
    console_.screen.clearScreen();
}

std::int16_t Editor::cellColour(int r, int c) const {
    return console::toInteger(console_.run, state_.cells[r][c]);
}

// Uses four call sites, offset to offset + 3, so 0x0588 also takes up 0x0589 to 0x058B. Cell (1,
// 1) appears at text row 3, column 10 and at preview pixel (3, 24). Cell (20, 20) reaches only
// text row 22, so the line end never scrolls.
void Editor::paintCell(int r, int c, std::int16_t colour, std::uint16_t offset) {
    console::Screen& screen = console_.screen;
    at(offset);
    screen.setTextColour(colour);
    at(offset + 1);
    screen.locate(r + 2, c + 9);
    at(offset + 2);
    screen.printText("\xDB", true);
    at(offset + 3);
    screen.plot(static_cast<float>(c + 2), static_cast<float>(r + 23), colour);
}

void Editor::waitForKey(std::uint16_t offset, KeyWait which) {
    // Said for the hosts' eyes only, and taken back however the wait ends.
    struct Waiting {
        KeyWait& wait;
        ~Waiting() { wait = KeyWait::none; }
    } waiting{keyWait_};
    keyWait_ = which;
    for (;;) {
        at(offset);
        state_.keyText = console_.keyboard.pollKey();
        if (!state_.keyText.empty()) {
            return;
        }
        // Nothing waits: yield the processor until a key may be there.
        keeper_.awaitInput(state_.cells);
    }
}

}  // namespace editor
