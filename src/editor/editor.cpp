// The editor's run: start-up, then the places handing over to each other,
// and the rescue of an unsaved picture when the run ends badly.
#include "editor/editor.h"

#include "console/numbers/integer_conversion.h"
#include "console/numbers/number_text.h"
#include "editor/call_sites.h"

namespace editor {

namespace {

bool holdsNonZeroCell(const Picture& cells) {
    for (int r = 1; r <= 20; ++r) {
        for (int c = 1; c <= 20; ++c) {
            if (cells[r][c] != 0.0f) {
                return true;
            }
        }
    }
    return false;
}

bool samePicture(const Picture& a, const Picture& b) {
    for (int r = 1; r <= 20; ++r) {
        for (int c = 1; c <= 20; ++c) {
            // Compared as stored: a cell changed from 0 to -0 is no change.
            if (a[r][c] != b[r][c]) {
                return false;
            }
        }
    }
    return true;
}

// The picture in the picture-file format, as a save would write it.
std::string pictureFileText(const Picture& cells) {
    std::string text;
    for (int r = 1; r <= 20; ++r) {
        for (int c = 1; c <= 20; ++c) {
            text += console::formatNumber(cells[r][c]).view();
            text += c < 20 ? " ," : " \r\n";
        }
    }
    return text;
}

}  // namespace

void Editor::at(std::uint16_t offset) {
    console_.run.statementCheck(site(offset));
}

void Editor::run() {
    try {
        startUp();
        Place place = Place::redrawFrame;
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
            }
        }
    } catch (const console::RunEnd& end) {
        // The menu's quit is the user's choice and asks nothing; every other
        // way out keeps an unsaved picture.
        if (end.reason == console::EndReason::fatal ||
            end.reason == console::EndReason::breakRequest ||
            end.reason == console::EndReason::windowClosed ||
            end.reason == console::EndReason::sessionEnded ||
            end.reason == console::EndReason::displayLost) {
            rescueIfUnsaved();
        }
        throw;
    }
}

void Editor::rescueIfUnsaved() const {
    const Picture& picture = opening_ ? cellsBeforeOpen_ : state_.cells;
    if (holdsNonZeroCell(picture) && !samePicture(picture, savedCells_)) {
        console_.rescuePicture(pictureFileText(picture));
    }
}

void Editor::startUp() {
    at(0x0010);
    state_.colour = 15;
    state_.row = 1;
    state_.col = 1;
    state_.choice = 1;
    at(0x0014);
    state_.prevRow = state_.row;
    state_.prevCol = state_.col;
    state_.prevChoice = state_.choice;
    for (state_.outerIndex = 1; state_.outerIndex <= 4; state_.outerIndex += 1) {
        at(0x0018);
        const int entry = static_cast<int>(state_.outerIndex);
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

void Editor::waitForKey(std::uint16_t offset) {
    for (;;) {
        at(offset);
        state_.keyText = console_.keyboard.pollKey();
        if (!state_.keyText.empty()) {
            return;
        }
        // Nothing waits: yield the processor until a key may be there.
        console_.awaitInput();
    }
}

}  // namespace editor
