// Opening and saving a picture file: ask for the name on the prompt row,
// open channel 1, clear the screen, walk the 400 cells row by row (reading
// or writing each and painting it at once), close, and back to the frame.
#include "editor/editor.h"

#include <optional>
#include <string_view>
#include <utility>

namespace editor {

namespace {

constexpr std::string_view prompt = "Nome do arquivo:";
constexpr int promptRow = 23;

}  // namespace

Editor::Place Editor::openPicture() {
    console::Screen& screen = console_.screen;
    at(0x0600);
    screen.setTextColour(7);
    at(0x0604);
    screen.locateRow(promptRow);
    at(0x0608);
    const std::optional<console::PictureName> start = std::exchange(startFile_, std::nullopt);
    state_.fileName = start ? start->text : console_.lineInput.inputLine(prompt);
    const bool byHostPath = start && start->hostPath;
    at(0x060C);
    screen.setTextColour(7);
    at(0x0610);
    screen.locateRow(promptRow);
    at(0x0614);
    screen.printText(std::string(38, ' '), true);
    at(0x0618);
    if (byHostPath) {
        console_.channel.openHostPath(state_.fileName, console::FileMode::reading);
    } else {
        console_.channel.openFile(state_.fileName, console::FileMode::reading);
    }
    at(0x061C);
    screen.clearScreen();
    keeper_.openBegins(state_.cells);
    for (state_.outerIndex = 1; state_.outerIndex <= 20; state_.outerIndex += 1) {
        at(0x0620);
        for (state_.innerIndex = 1; state_.innerIndex <= 20; state_.innerIndex += 1) {
            const int r = static_cast<int>(state_.outerIndex);
            const int c = static_cast<int>(state_.innerIndex);
            at(0x0624);
            // Stored before it is painted: a value that stops the run is
            // already in the cell.
            state_.cells[r][c] = console_.channel.readNumber();
            at(0x0628);
            paintCell(r, c, cellColour(r, c), 0x062C);
        }
    }
    at(0x0640);
    console_.channel.closeFile();
    keeper_.opened(state_.cells, {state_.fileName, byHostPath});
    return Place::redrawFrame;
}

// A file named when the program starts is opened from the first key wait
// of edit mode, as the menu's open would open it from there, its name in
// place of the prompt's answer: the same steps, call sites and reports.
Editor::Place Editor::openStartFile() {
    redrawFrame();
    refresh();
    return openPicture();
}

Editor::Place Editor::savePicture() {
    console::Screen& screen = console_.screen;
    at(0x0660);
    screen.setTextColour(7);
    at(0x0664);
    screen.locateRow(promptRow);
    at(0x0668);
    state_.fileName = console_.lineInput.inputLine(prompt);
    at(0x066C);
    console_.channel.openFile(state_.fileName, console::FileMode::writing);
    at(0x0670);
    screen.clearScreen();
    for (state_.outerIndex = 1; state_.outerIndex <= 20; state_.outerIndex += 1) {
        at(0x0680);
        for (state_.innerIndex = 1; state_.innerIndex <= 20; state_.innerIndex += 1) {
            const int r = static_cast<int>(state_.outerIndex);
            const int c = static_cast<int>(state_.innerIndex);
            at(0x0684);
            if (c < 20) {
                console_.channel.writeNumber(state_.cells[r][c], false);
                at(0x0688);
                console_.channel.writeText(",");
            } else {
                at(0x068C);
                console_.channel.writeNumber(state_.cells[r][c], true);
            }
            paintCell(r, c, cellColour(r, c), 0x0690);
        }
    }
    at(0x06A0);
    console_.channel.closeFile();
    keeper_.saved(state_.cells, {state_.fileName, false});
    return Place::redrawFrame;
}

}  // namespace editor
