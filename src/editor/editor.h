// The sprite editor: start-up, the frame, edit mode, menu mode and the four
// menu actions, as one procedure whose places hand over to each other.
//
// The editor sees nothing but the console services. Its places never
// return to where they came from: each gives the next place, and the run
// ends only by a console::RunEnd thrown from inside.
#pragma once

#include "console/console.h"
#include "editor/editor_state.h"

#include <cstdint>

namespace editor {

class Editor {
public:
    explicit Editor(console::Console& console) : console_(console) {}

    // Runs the editor until the run ends; always ends by throwing
    // console::RunEnd. An unsaved picture is rescued first when the run ends
    // by a fatal error, a break or a closed window.
    [[noreturn]] void run();

    const EditorState& state() const { return state_; }

private:
    enum class Place { redrawFrame, editLoop, menuLoop, newPicture, openPicture, savePicture };

    void startUp();
    Place redrawFrame();
    Place editLoop();
    void refresh();
    void invertPicture();
    Place menuLoop();
    Place newPicture();
    Place openPicture();
    Place savePicture();
    [[noreturn]] void quitProgram();

    // Runs before each step: a break request acts here.
    void at(std::uint16_t offset);
    void waitForKey(std::uint16_t offset);
    // Paints one picture cell in the enlarged grid and the preview, in the
    // colour of its value; the three operations that new, open, save and
    // invert share.
    void paintCell(int r, int c, std::int16_t colour, std::uint16_t offset);
    std::int16_t cellColour(int r, int c) const;
    void rescueIfUnsaved() const;

    console::Console& console_;
    EditorState state_;
    // The picture as it was last saved or opened: what a rescue compares
    // against.
    Picture savedCells_{};
    // While an open walks the file, the user's picture from before it: an
    // open that fails part way has already replaced some cells, and a rescue
    // keeps the user's work, not the mixture.
    Picture cellsBeforeOpen_{};
    bool opening_ = false;
};

}  // namespace editor
