// The fixed frame around the picture: the menu labels, the palette strip,
// the three boxes and "Cor:". It never clears the screen and never draws the
// picture, which keeps what was last painted there.
#include "editor/editor.h"

namespace editor {

Editor::Place Editor::redrawFrame() {
    console::Screen& screen = console_.screen;
    for (state_.outerIndex = 1; state_.outerIndex <= 4; state_.outerIndex += 1) {
        const int entry = static_cast<int>(state_.outerIndex);
        at(0x0044);
        screen.setTextColour(15);
        at(0x0048);
        screen.locate(18 + entry, 2);
        at(0x004C);
        screen.printText(state_.menuLabels[entry], true);
    }
    // The strip one pixel row at a time, each row left to right; colours 0
    // and 248 to 255 have no place in it.
    for (state_.outerIndex = 1; state_.outerIndex <= 4; state_.outerIndex += 1) {
        at(0x0050);
        for (state_.innerIndex = 1; state_.innerIndex <= 247; state_.innerIndex += 1) {
            at(0x0054);
            screen.plot(state_.innerIndex, state_.outerIndex, static_cast<int>(state_.innerIndex));
        }
    }
    at(0x0060);
    screen.drawBox(70, 14, 233, 177, 15);
    at(0x0064);
    screen.drawBox(1, 22, 24, 45, 15);
    at(0x0068);
    screen.drawBox(1, 140, 60, 180, 15);
    at(0x0070);
    screen.setTextColour(7);
    at(0x0074);
    screen.locate(10, 1);
    at(0x0078);
    screen.printText("Cor:", true);
    return Place::editLoop;
}

}  // namespace editor
