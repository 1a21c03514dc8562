// The pointer's translation on its own: where the areas end, the line rule
// of a drag, and that keys are worked out step by step from the state the
// editor is in at each wait, and only at edit and menu mode's waits.
#include "host/pointer/pointer_translator.h"
#include "host/tables/pc_keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::KeyWord;
using namespace host::pointer;

// Keys as short names, for tables that read like key scripts.
std::string names(const std::vector<KeyWord>& keys) {
    // Turns each key into one word and joins the words with single spaces, so a whole key sequence
    // compares as one string. An empty list gives an empty string, which is how the tables below
    // write "no keys".
    std::string text;
    for (const KeyWord key : keys) {
        // Stays "?" for a key that no branch knows, so an unexpected key shows up in the failed
        // comparison instead of vanishing from the text.
        std::string name = "?";
        // Characters are tried before scan codes; the scan code decides, for the four arrows, only
        // when the character is none of those named here.
        if (key.character == '+' || key.character == '-') {
            name = std::string(1, static_cast<char>(key.character));
        } else if (key.character == ' ') {
            name = "Space";
        } else if (key.character == 13) {
            name = "Enter";
        } else if (key.character == 27) {
            name = "Esc";
        } else if (key.scan == 72) {
            name = "Up";
        } else if (key.scan == 80) {
            name = "Down";
        } else if (key.scan == 75) {
            name = "Left";
        } else if (key.scan == 77) {
            name = "Right";
        }
        text += (text.empty() ? "" : " ") + name;
    }
    return text;
}

// Tries the outermost pixels of each area and the first pixels beyond them. Grid cells are 8
// pixels square, so x 79 is still column 1, x 80 is column 2, and x 231 gives (231 - 72) / 8 + 1 =
// 20.
TEST(PointerPlaces, AreasEndWhereTheLayoutSays) {
    struct Case {
        int x, y;
        // A cell fills in row and column, a strip place its x as the fourth value, a label its
        // entry as the fifth. An empty {} is the place where there is nothing to press.
        Place expected;
    };
    using K = Place::Kind;
    const Case cases[] = {
        // The grid: x 72 to 231, y 16 to 175.
        {72, 16, {K::cell, 1, 1, 0, 0}},
        {79, 23, {K::cell, 1, 1, 0, 0}},
        {80, 23, {K::cell, 1, 2, 0, 0}},
        {231, 175, {K::cell, 20, 20, 0, 0}},
        {71, 16, {}},
        {232, 100, {}},
        {100, 15, {}},
        {100, 176, {}},
        // The preview: (C + 2, R + 23) is (R, C).
        {3, 24, {K::cell, 1, 1, 0, 0}},
        {22, 43, {K::cell, 20, 20, 0, 0}},
        {2, 30, {}},
        {23, 30, {}},
        {10, 23, {}},
        {10, 44, {}},
        // The strip: x 1 to 247, y 1 to 4.
        {1, 1, {K::strip, 0, 0, 1, 0}},
        {247, 4, {K::strip, 0, 0, 247, 0}},
        {0, 2, {}},
        {248, 2, {}},
        {100, 0, {}},
        {100, 5, {}},
        // The labels: x 8 to 55, y 144 to 175, entries 1 to 4.
        {8, 144, {K::label, 0, 0, 0, 1}},
        {55, 151, {K::label, 0, 0, 0, 1}},
        {8, 152, {K::label, 0, 0, 0, 2}},
        {30, 167, {K::label, 0, 0, 0, 3}},
        {55, 175, {K::label, 0, 0, 0, 4}},
        {7, 150, {}},
        {56, 150, {}},
        {30, 143, {}},
        {30, 176, {}},
        // Off the screen.
        {-1, 20, {}},
        {320, 20, {}},
        {100, -1, {}},
        {100, 200, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(placeAt(c.x, c.y), c.expected);
    }
}

// The rounding applies to the offset from the start, not to the row itself. From row 1 to 2 in two
// steps the middle offset is +1/2, giving row 2; from row 2 to 1 it is -1/2, giving row 1. A line
// drawn backwards can therefore pass through other cells.
TEST(PointerLines, CellsBetweenSamplesRoundHalvesAwayFromZero) {
    struct Case {
        Cell from, to;
        std::vector<Cell> cells;
    };
    const Case cases[] = {
        {{1, 1}, {1, 1}, {}},
        {{1, 1}, {1, 4}, {{1, 2}, {1, 3}, {1, 4}}},
        {{5, 5}, {2, 5}, {{4, 5}, {3, 5}, {2, 5}}},
        {{1, 1}, {4, 4}, {{2, 2}, {3, 3}, {4, 4}}},
        // 1/2 and -1/2 of a row.
        {{1, 1}, {2, 3}, {{2, 2}, {2, 3}}},
        {{2, 3}, {1, 1}, {{1, 2}, {1, 1}}},
        {{1, 3}, {2, 1}, {{2, 2}, {2, 1}}},
        // 3/4 and 1/4: to the nearest.
        {{1, 1}, {2, 5}, {{1, 2}, {2, 3}, {2, 4}, {2, 5}}},
        // Across the whole grid in one step of the pointer.
        {{20, 1}, {1, 20}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from.row) + "," + std::to_string(c.from.col) + " to " +
                     std::to_string(c.to.row) + "," + std::to_string(c.to.col));
        std::vector<Cell> cells;
        // Steps count from 1 because the starting cell is not part of the line: in a drag, the
        // press or the previous sample has already covered it. Two samples in the same cell give
        // no steps.
        for (int i = 1; i <= lineSteps(c.from, c.to); ++i) {
            cells.push_back(lineCell(c.from, c.to, i));
        }
        // This case leaves its expected list empty and is checked by formula: step i + 1 goes one
        // row up and one column right, to (19 - i, 2 + i). The continue keeps it from being
        // compared with the empty list.
        if (c.from == Cell{20, 1}) {
            // Must stop the test on a wrong count, since the loop below indexes all 19 cells.
            ASSERT_EQ(cells.size(), 19u);
            for (int i = 0; i < 19; ++i) {
                EXPECT_EQ(cells[i], (Cell{19 - i, 2 + i}));
            }
            continue;
        }
        EXPECT_EQ(cells, c.cells);
    }
}

TEST(PointerKeys, OnlyEditAndMenuModesWaitsTakeThePointer) {
    // One valid place of each kind: cell (11, 4), colour 100 on the strip, and menu entry 1. With
    // places that do take a press, the empty answers below can only come from the wait.
    const Place cell = placeAt(100, 100);
    const Place strip = placeAt(100, 2);
    const Place label = placeAt(20, 150);
    for (const Wait wait : {Wait::none, Wait::lineEditor, Wait::endOfRun}) {
        EditorView view;
        view.wait = wait;
        for (const Action action : {Action::paint, Action::erase, Action::pick}) {
            for (const Place& place : {cell, strip, label}) {
                EXPECT_TRUE(pressKeys(action, place, view).empty());
            }
        }
        EXPECT_TRUE(wheelKeys(true, view).empty());
        EXPECT_TRUE(wheelKeys(false, view).empty());
    }
}

// The expected keys rest on Space putting the colour in a cell, or 0 if the cell already holds
// exactly that colour. So painting a cell that has the colour must leave Space out, and erasing a
// cell of another colour needs two: one to set the colour, one to clear it. From the menu, Esc
// comes first.
TEST(PointerKeys, EachActionTypesWhatTheStateCalls) {
    struct Case {
        const char* name;
        Wait wait;
        float value;  // of cell (3, 4)
        Action action;
        const char* keys;
    };
    // The cursor at (2, 6), colour 9, the menu on entry 3.
    const Case cases[] = {
        {"PaintOn0", Wait::editMode, 0, Action::paint, "Down Left Left Space"},
        {"PaintOnTheColour", Wait::editMode, 9, Action::paint, "Down Left Left"},
        {"PaintOnAlmostTheColour", Wait::editMode, 9.0001f, Action::paint, "Down Left Left Space"},
        {"EraseTheColour", Wait::editMode, 9, Action::erase, "Down Left Left Space"},
        {"Erase0", Wait::editMode, 0, Action::erase, "Down Left Left"},
        {"EraseAnother", Wait::editMode, 8.5f, Action::erase, "Down Left Left Space Space"},
        {"Pick", Wait::editMode, 3, Action::pick, "Down Left Left Enter"},
        {"PaintFromTheMenu", Wait::menuMode, 0, Action::paint, "Esc Down Left Left Space"},
        {"EraseFromTheMenu", Wait::menuMode, 0, Action::erase, "Esc Down Left Left"},
        {"PickFromTheMenu", Wait::menuMode, 0, Action::pick, "Esc Down Left Left Enter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorView view;
        view.row = 2;
        view.col = 6;
        view.colour = 9;
        view.choice = 3;
        view.wait = c.wait;
        // Indexed by row, then column, both counted from 1 as in the places.
        view.cells[3][4] = c.value;
        // The pixel (96, 32) is the top left corner of cell (3, 4): (96 - 72) / 8 + 1 = 4 and (32
        // - 16) / 8 + 1 = 3.
        EXPECT_EQ(names(pressKeys(c.action, placeAt(8 * 12, 8 * 4), view)), c.keys);
    }
}

// On the strip the keys are the difference from the current colour: x 12 against 9 is three "+".
// On a label they are the arrows from the current entry, after Esc in edit mode. Space is typed
// only in menu mode on the entry already chosen, so a press elsewhere moves the choice without
// running it. Erase and pick do nothing on either.
TEST(PointerKeys, StripAndLabelsByMode) {
    struct Case {
        Wait wait;
        int x, y;
        Action action;
        const char* keys;
    };
    // Colour 9, the menu on entry 3.
    const Case cases[] = {
        {Wait::editMode, 12, 1, Action::paint, "+ + +"},
        {Wait::editMode, 7, 4, Action::paint, "- -"},
        {Wait::editMode, 9, 2, Action::paint, ""},
        {Wait::menuMode, 10, 2, Action::paint, "Esc +"},
        {Wait::editMode, 12, 1, Action::erase, ""},
        {Wait::editMode, 12, 1, Action::pick, ""},
        {Wait::editMode, 8, 144, Action::paint, "Esc Up Up"},
        {Wait::editMode, 8, 160, Action::paint, "Esc"},
        {Wait::editMode, 8, 168, Action::paint, "Esc Down"},
        {Wait::menuMode, 8, 144, Action::paint, "Up Up"},
        {Wait::menuMode, 8, 160, Action::paint, "Space"},
        {Wait::menuMode, 8, 168, Action::paint, "Down"},
        {Wait::menuMode, 8, 168, Action::erase, ""},
        {Wait::menuMode, 8, 168, Action::pick, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EditorView view;
        view.colour = 9;
        view.choice = 3;
        view.wait = c.wait;
        EXPECT_EQ(names(pressKeys(c.action, placeAt(c.x, c.y), view)), c.keys);
    }
}

TEST(PointerTranslator, ADragIsTypedOneCellAtATimeFromTheStateThen) {
    PointerTranslator pointer;
    pointer.down(Action::paint, 72, 16);  // (1, 1)
    pointer.move(96, 16);                 // to (1, 4)
    // The checks rely on the default view: cursor at (1, 1), colour 15 and cells at 0.
    EditorView view;
    view.wait = Wait::editMode;
    EXPECT_EQ(names(pointer.nextKeys(view)), "Space");
    // The program read the keys: the cursor stays, the cell holds 15.
    view.cells[1][1] = 15;
    // The view's cursor is still at (1, 1), so cell (1, 2) takes one Right.
    EXPECT_EQ(names(pointer.nextKeys(view)), "Right Space");
    // Something else moved the cursor meanwhile: the next cell's arrows
    // start from where it is now.
    view.col = 5;
    view.cells[1][3] = 15;  // and the cell already holds the colour
    EXPECT_EQ(names(pointer.nextKeys(view)), "Left Left");
    // Cell (1, 4) is still waiting, although the answer for (1, 3) had no Space.
    EXPECT_TRUE(pointer.pending());
    view.col = 3;
    EXPECT_EQ(names(pointer.nextKeys(view)), "Right Space");
    EXPECT_FALSE(pointer.pending());
    EXPECT_TRUE(pointer.nextKeys(view).empty());
}

// A single call must skip the first three requests and answer with the fourth; otherwise an empty
// answer could come back while keys are still due.
TEST(PointerTranslator, StepsThatTypeNothingArePassed) {
    PointerTranslator pointer;
    EditorView view;
    view.wait = Wait::editMode;
    view.cells[1][1] = view.cells[1][2] = 15;
    pointer.down(Action::paint, 72, 16);  // the cursor's cell, holding 15
    pointer.down(Action::paint, 0, 0);    // nothing there
    pointer.wheel(0);
    pointer.down(Action::paint, 80, 16);  // (1, 2), holding 15: Right only
    EXPECT_EQ(names(pointer.nextKeys(view)), "Right");
    EXPECT_FALSE(pointer.pending());
}

// The press is on (1, 2) and the move reaches (1, 7). A pick starts no stroke, so only the pressed
// cell gets its Enter.
TEST(PointerTranslator, PickTakesOneColourAndIgnoresMoves) {
    PointerTranslator pointer;
    EditorView view;
    view.wait = Wait::editMode;
    pointer.down(Action::pick, 80, 16);
    pointer.move(120, 16);
    EXPECT_EQ(names(pointer.nextKeys(view)), "Right Enter");
    EXPECT_TRUE(pointer.nextKeys(view).empty());
}

// Both points lie on grid cells, (1, 1) and (11, 4), so only the missing press keeps them from
// being drawn.
TEST(PointerTranslator, AMoveWithoutAPressTypesNothing) {
    PointerTranslator pointer;
    EditorView view;
    view.wait = Wait::editMode;
    pointer.move(72, 16);
    pointer.move(100, 100);
    EXPECT_TRUE(pointer.nextKeys(view).empty());
    EXPECT_FALSE(pointer.pending());
}

// The two notches wait as separate steps, and each is turned into a key for the mode at its own
// call: "-" in edit mode, Down in menu mode.
TEST(PointerTranslator, WheelNotchesComeOneAtATime) {
    PointerTranslator pointer;
    EditorView view;
    view.wait = Wait::editMode;
    pointer.wheel(-2);
    EXPECT_EQ(names(pointer.nextKeys(view)), "-");
    view.wait = Wait::menuMode;  // the first key took the program elsewhere
    EXPECT_EQ(names(pointer.nextKeys(view)), "Down");
    EXPECT_TRUE(pointer.nextKeys(view).empty());
}

TEST(PointerTranslator, ClearForgetsWhatIsNotTyped) {
    PointerTranslator pointer;
    EditorView view;
    view.wait = Wait::editMode;
    pointer.down(Action::paint, 72, 16);
    pointer.move(231, 175);
    pointer.wheel(5);
    // Takes only the first cell of the stroke, so clear has both the rest of the line and the
    // wheel notches to drop.
    EXPECT_FALSE(pointer.nextKeys(view).empty());
    pointer.clear();
    EXPECT_FALSE(pointer.pending());
    EXPECT_TRUE(pointer.nextKeys(view).empty());
    // A move after clear belongs to no stroke.
    pointer.move(80, 16);
    // Emptying the queue is not enough: clear must end the stroke too. Were it still open at (20,
    // 20), this move would add a line of 19 cells back to (1, 2).
    EXPECT_TRUE(pointer.nextKeys(view).empty());
}

}  // namespace
