// The sprite editor: start-up, the frame, edit mode, menu mode and the four
// menu actions, as one procedure whose places hand over to each other.
//
// The editor sees nothing but the console services. Its places never
// return to where they came from: each gives the next place, and the run
// ends only by a console::RunEnd thrown from inside.
#pragma once

#include "console/console.h"
#include "editor/editor_state.h"
#include "editor/picture_keeper.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace editor {

class Editor {
public:
    // clock: the time the picture keeper goes by (a test's own, or the
    // steady clock).
    explicit Editor(console::Console& console,
                    PictureKeeper::Clock clock = std::chrono::steady_clock::now)
        : console_(console), keeper_(console_, std::move(clock)) {}

    // Runs the editor until the run ends; always ends by throwing
    // console::RunEnd. An unsaved picture is rescued first.
    [[noreturn]] void run();

    // Makes the run start with this file opened, as the menu's open would
    // open it, before the first key is read: a typed name goes through the
    // prompt's name rules, a host path opens as it stands, with the same
    // reports. The menu's entry stays where it starts.
    void openAtStart(console::PictureName file) { startFile_ = std::move(file); }

    const EditorState& state() const { return state_; }

    // Which of the editor's key waits the program is in: for a host that
    // reads the editor (to turn the pointer into keys), never for the
    // editor itself. none outside both waits, and once the run has ended.
    enum class KeyWait { none, editMode, menuMode };
    KeyWait keyWait() const { return keyWait_; }

private:
    enum class Place {
        redrawFrame,
        editLoop,
        menuLoop,
        newPicture,
        openPicture,
        savePicture,
        openStartFile
    };

    void startUp();
    Place redrawFrame();
    Place editLoop();
    void refresh();
    void invertPicture();
    Place menuLoop();
    Place newPicture();
    Place openPicture();
    Place openStartFile();
    Place savePicture();
    [[noreturn]] void quitProgram();

    // Runs before each step: a break request acts here.
    void at(std::uint16_t offset);
    void waitForKey(std::uint16_t offset, KeyWait which);
    // Paints one picture cell in the enlarged grid and the preview, in the
    // colour of its value; the three operations that new, open, save and
    // invert share.
    void paintCell(int r, int c, std::int16_t colour, std::uint16_t offset);
    std::int16_t cellColour(int r, int c) const;

    console::Console& console_;
    EditorState state_;
    PictureKeeper keeper_;
    std::optional<console::PictureName> startFile_;
    KeyWait keyWait_ = KeyWait::none;
};

}  // namespace editor
