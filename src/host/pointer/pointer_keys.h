// The pointer as the keys it stands for. The editor is driven by keys
// alone, so a host turns each pointer action into the key words that a
// user would type to do the same thing, worked out from what the editor
// holds at that moment: where the cursor is, the colour, the menu's entry,
// the cell's value, and which key wait the program is in. A pointer session
// is then a key session, and the play host replays pointer actions with
// this same code.
//
// Everything here is pure: no input, no output, no state between calls.
// Where things are on the 320 x 200 screen:
//  - grid cell (R, C), 1 to 20 each: x 8(C+8) to 8(C+8)+7, y 8(R+1) to
//    8(R+1)+7 (text row R+2, column C+9);
//  - the real-size preview: pixel (C+2, R+23) is cell (R, C);
//  - the palette strip: x 1 to 247, y 1 to 4 is colour x;
//  - the menu labels: text rows 19 to 22, columns 2 to 7 (x 8 to 55,
//    y 144 to 175) are entries 1 to 4.
#pragma once

#include "host/host.h"

#include <array>
#include <functional>
#include <vector>

namespace host::pointer {

// Which wait the program is in when a pointer action is to be typed. Only
// edit mode's and menu mode's key waits take pointer actions: at the
// prompt and at the end of a run they type nothing.
enum class Wait {
    none,        // not waiting for a key (working, or not started)
    editMode,    // edit mode's key wait
    menuMode,    // menu mode's key wait
    lineEditor,  // the file-name prompt's line editor
    endOfRun,    // the key wait of the end of a run ("Hit any key ...")
};

// The picture's cell values, [row][column], rows and columns 1 to 20 used.
using CellValues = std::array<std::array<float, 21>, 21>;

// What the editor holds, as far as the pointer needs it. row, col, colour
// and choice are in their ranges whenever the wait is edit or menu mode's.
struct EditorView {
    CellValues cells{};
    int colour = 15;
    int row = 1;
    int col = 1;
    int choice = 1;  // the menu's highlighted (or remembered) entry, 1 to 4
    Wait wait = Wait::none;
};

// What a host calls to read the editor, at a key wait. The composition
// root hands one over (program/editor_watch.h), so that the host knows
// nothing of the editor.
using EditorViewSource = std::function<EditorView()>;

// What a press does where it lands.
enum class Action {
    paint,  // the primary button, a tap
    erase,  // the secondary button, a long press
    pick,   // the middle button, Alt with the primary
};

// What is under a screen pixel.
struct Place {
    enum class Kind { nothing, cell, strip, label };
    Kind kind = Kind::nothing;
    int row = 0;     // cell: 1 to 20
    int col = 0;     // cell: 1 to 20
    int colour = 0;  // strip: 1 to 247
    int entry = 0;   // label: 1 to 4
    friend constexpr bool operator==(const Place&, const Place&) = default;
};

inline constexpr int screenWidth = 320;
inline constexpr int screenHeight = 200;

// The place under screen pixel (x, y); nothing off the screen (any x, y
// outside 0 to 319 and 0 to 199) and outside every area.
Place placeAt(int x, int y);

// The keys for one action at a place, in the order they are to be typed:
//  - paint on a cell: the arrows from the cursor to it (Up or Down first,
//    then Left or Right), then Space only when the cell's value is not
//    exactly the colour, so that painting never clears a cell;
//  - erase on a cell: the arrows, then Space when the cell holds exactly
//    the colour, nothing when it is 0, Space Space otherwise (set, then
//    clear);
//  - pick on a cell: the arrows, then Enter;
//  - paint on the strip at colour k: + or - from the colour to k;
//  - paint on menu label k: in edit mode Escape, then Up or Down from the
//    remembered entry to k (it highlights, nothing runs); in menu mode Up
//    or Down to k, or Space when k is already highlighted;
//  - in menu mode every action on a cell, and paint on the strip, type
//    Escape first and then as in edit mode.
// Anything else types nothing: erase and pick off the cells, any action
// outside the areas, and every action at any wait but edit and menu mode's.
std::vector<KeyWord> pressKeys(Action action, const Place& place, const EditorView& view);

// One notch of the wheel: away from the user (away true) is + in edit mode
// and Up in menu mode, towards the user - and Down; nothing elsewhere.
std::vector<KeyWord> wheelKeys(bool away, const EditorView& view);

}  // namespace host::pointer
