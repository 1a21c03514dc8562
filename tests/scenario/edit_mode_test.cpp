// Edit mode through whole sessions: the cursor, the colour, the toggle,
// invert and the panels, with expected pixels from the layout.
#include "console/console.h"
#include "editor/editor.h"
#include "host/play/key_script.h"
#include "host/play/play_host.h"
#include "support/play_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <variant>

namespace {

using namespace testing_support;

// The enlarged grid cell and the preview pixel of picture cell (r, c).
bool gridCellFilled(const Screen& s, int r, int c, std::uint8_t colour) {
    // Picture cells count from 1, so (1, 1) is at text row 3, column 10 and (20, 20) at row 22,
    // column 29.
    return cellFilled(s, r + 2, c + 9, colour);
}
std::uint8_t previewPixel(const Screen& s, int r, int c) {
    // pixel takes x before y, so the column comes first here: cell (1, 1) is at x 3, y 24.
    return pixel(s, c + 2, r + 23);
}

// The panel texts include their trailing blanks, so a digit left over from a longer number makes
// the comparison fail. The position r, c is where the cursor must end, in picture cells from 1.
struct CursorCase {
    const char* name;
    std::string script;
    const char* rowPanel;     // row 12, columns 1 to 6
    const char* columnPanel;  // row 13, columns 1 to 6
    int r, c;
};

// GoogleTest finds this overload through the namespace of CursorCase, so it has to stay beside the
// type. Without it a failure would show the struct as raw bytes.
void PrintTo(const CursorCase& test, std::ostream* os) {
    *os << test.name;
}

class CursorBounds : public ::testing::TestWithParam<CursorCase> {};

TEST_P(CursorBounds, CursorStopsAtTheEdgesWithoutWrapping) {
    const CursorCase& test = GetParam();
    const Screen s = play(test.script).screen;
    EXPECT_EQ(rowText(s, 12, 1, 6, 7), test.rowPanel);
    EXPECT_EQ(rowText(s, 13, 1, 6, 7), test.columnPanel);
    EXPECT_TRUE(cellShows(s, test.r + 2, test.c + 9, '#', 15));
    EXPECT_EQ(previewPixel(s, test.r, test.c), 15);
}

// The cursor starts at (1, 1), so 25 steps go well past 20. DownFromRow20 gets to row 20 with 19
// steps, then presses Down once more: the extra step must not be remembered, so Up gives 19 and
// Down gives 20 again.
INSTANTIATE_TEST_SUITE_P(
    EditMode, CursorBounds,
    ::testing::Values(
        CursorCase{"UpOnRow1", "Up", "V: 1  ", "H: 1  ", 1, 1},
        CursorCase{"LeftOnColumn1", "Left", "V: 1  ", "H: 1  ", 1, 1},
        CursorCase{"DownPastRow20", repeat("Down", 25), "V: 20 ", "H: 1  ", 20, 1},
        CursorCase{"RightPastColumn20", repeat("Right", 25), "V: 1  ", "H: 20 ", 1, 20},
        CursorCase{"DownFromRow20", repeat("Down", 19) + "Down Up Down", "V: 20 ", "H: 1  ", 20, 1},
        CursorCase{"BothWays", "Down Right Right Up Left", "V: 1  ", "H: 2  ", 1, 2}),
    [](const auto& info) { return info.param.name; });

struct ColourCase {
    const char* name;
    std::string script;
    const char* number;  // row 11, columns 1 to 5
    int colour;
};

void PrintTo(const ColourCase& test, std::ostream* os) {
    *os << test.name;
}

class ColourBounds : public ::testing::TestWithParam<ColourCase> {};

// The colour is checked in all the places that show it: the number, the swatch, the cursor, the
// preview pixel under the cursor, and the marker, whose x position equals the colour number.
TEST_P(ColourBounds, ColourStaysWithinOneTo247) {
    const ColourCase& test = GetParam();
    const Screen s = play(test.script).screen;
    EXPECT_EQ(rowText(s, 11, 1, 5, 7), test.number);
    EXPECT_TRUE(cellFilled(s, 10, 5, static_cast<std::uint8_t>(test.colour)));
    EXPECT_TRUE(cellShows(s, 3, 10, '#', static_cast<std::uint8_t>(test.colour)));
    EXPECT_EQ(previewPixel(s, 1, 1), test.colour);
    for (int x = 0; x < 320; ++x) {
        ASSERT_EQ(pixel(s, x, 6), x == test.colour ? 15 : 0) << "marker row at " << x;
    }
}

// Sessions start in colour 15. Twenty minuses would lead to -5 and 240 pluses to 255, so both must
// be held at the limits; 85 pluses and one minus give 100 and then 99, which shortens the number.
// In EnterOnZeroKeepsColour the cell under the cursor is 0, outside the range 1 to 247, so Enter
// must not pick it.
INSTANTIATE_TEST_SUITE_P(
    EditMode, ColourBounds,
    ::testing::Values(ColourCase{"MinusStopsAt1", repeat("-", 20), " 1   ", 1},
                      ColourCase{"PlusStopsAt247", repeat("+", 240), " 247 ", 247},
                      ColourCase{"EqualsActsAsPlus", repeat("=", 240), " 247 ", 247},
                      ColourCase{"EqualsOnce", "=", " 16  ", 16},
                      ColourCase{"EnterOnZeroKeepsColour", "- Enter", " 14  ", 14},
                      ColourCase{"HundredToNinetyNine", repeat("+", 85) + "-", " 99  ", 99},
                      ColourCase{"TenToNine", repeat("-", 6), " 9   ", 9},
                      // 247 to 1 in one jump: paint a cell in 1, raise the
                      // colour to 247 elsewhere, pick 1 back with Enter.
                      ColourCase{"EnterJumpsFrom247To1",
                                 repeat("-", 14) + "Space Right " + repeat("+", 246) + "Left Enter",
                                 " 1   ", 1}),
    [](const auto& info) { return info.param.name; });

TEST(EditMode, RowPanelLeavesNoDigitWhenTheNumberGetsShorter) {
    // Nine steps each way reach (10, 10), and Up Left goes back to (9, 9). A panel that did not
    // blank the old text would read "V: 90".
    const Screen s = play(repeat("Down", 9) + repeat("Right", 9) + "Up Left").screen;
    EXPECT_EQ(rowText(s, 12, 1, 6, 7), "V: 9  ");
    EXPECT_EQ(rowText(s, 13, 1, 6, 7), "H: 9  ");
}

TEST(EditMode, SpaceTogglesTheCellAndShowsItOnceTheCursorLeaves) {
    // While the cursor stands on the toggled cell it shows "#" in colour.
    Screen s = play("- Space").screen;
    EXPECT_TRUE(cellShows(s, 3, 10, '#', 14));
    EXPECT_EQ(previewPixel(s, 1, 1), 14);

    s = play("- Space Right").screen;
    EXPECT_TRUE(gridCellFilled(s, 1, 1, 14));
    EXPECT_EQ(previewPixel(s, 1, 1), 14);
    EXPECT_TRUE(cellShows(s, 3, 11, '#', 14));

    // Space compares the cell with the current colour: equal gives 0, different gives the current
    // colour. Moving Right afterwards uncovers the cell, which the cursor would otherwise hide.
    s = play("- Space Space Right").screen;
    EXPECT_TRUE(gridCellFilled(s, 1, 1, 0)) << "a second toggle clears the cell";
    EXPECT_EQ(previewPixel(s, 1, 1), 0);

    // A cell in another colour takes the current colour, not 0.
    s = play("Space - Space Right").screen;
    EXPECT_TRUE(gridCellFilled(s, 1, 1, 14));
}

TEST(EditMode, InvertTurnsZeroInto15AndEverythingElseInto0) {
    for (const char* key : {"m", "M"}) {
        const Screen s = play(std::string("- Space Right ") + key).screen;
        EXPECT_TRUE(gridCellFilled(s, 1, 1, 0)) << key << ": a painted cell becomes 0";
        EXPECT_EQ(previewPixel(s, 1, 1), 0);
        EXPECT_TRUE(cellShows(s, 3, 11, '#', 14)) << key << ": the refresh draws the cursor again";
        EXPECT_EQ(previewPixel(s, 1, 2), 14);
        for (int r = 1; r <= 20; ++r) {
            for (int c = 1; c <= 20; ++c) {
                // These two cells are checked above: (1, 1) was painted and becomes 0, and (1, 2)
                // lies under the cursor, which hides its new value.
                if (r == 1 && c <= 2) {
                    continue;
                }
                ASSERT_TRUE(gridCellFilled(s, r, c, 15)) << key << " " << r << "," << c;
                ASSERT_EQ(previewPixel(s, r, c), 15);
            }
        }
    }
}

TEST(EditMode, InvertingTwiceLeaves15OnZero) {
    // Paints colour 14 in (1, 1) and 13 in (1, 2). The first invert makes both 0 and the second
    // makes both 15, so inverting twice does not restore the colours, while untouched cells go
    // from 0 to 15 and back to 0.
    const Screen s = play("- Space Right - Space Right m m").screen;
    EXPECT_TRUE(gridCellFilled(s, 1, 1, 15));
    EXPECT_TRUE(gridCellFilled(s, 1, 2, 15));
    EXPECT_TRUE(gridCellFilled(s, 5, 5, 0));
    EXPECT_EQ(previewPixel(s, 20, 20), 0);
}

TEST(EditMode, OtherKeysChangeNothing) {
    const Screen start = play("").screen;
    // The Right arrow's text ends in "M" but never inverts: it moves and
    // back.
    EXPECT_EQ(play("F1 a x Tab Shift+Tab Alt+X PgDn Home key:0,141 KP5 Right Left").screen, start);
}

TEST(EditMode, EscapeAndBackKeepColourCursorAndPicture) {
    // Two minuses give colour 13, and Down Right puts the cursor on (2, 2), which is text row 4,
    // column 11. The first Esc opens the menu and the second leaves it.
    const Screen s = play("- - Space Down Right Esc Esc").screen;
    EXPECT_EQ(rowText(s, 12, 1, 5, 7), "V: 2 ");
    EXPECT_EQ(rowText(s, 13, 1, 5, 7), "H: 2 ");
    EXPECT_EQ(rowText(s, 11, 1, 5, 7), " 13  ");
    EXPECT_TRUE(cellShows(s, 4, 11, '#', 13));
    EXPECT_TRUE(gridCellFilled(s, 1, 1, 13));
    for (int row = 19; row <= 22; ++row) {
        EXPECT_EQ(rowText(s, row, 2, 6, 15).size(), 6u);
        EXPECT_NE(rowText(s, row, 2, 6, 15), "??????") << "label on row " << row << " is white";
    }
}

// One key costs one refresh of 27 console operations, and touches only the
// cell the cursor left, the one it stands on, the two panels and the marker.
TEST(EditMode, OneKeyIsOneRefreshOf27Operations) {
    // Builds the host, console and editor directly, because the operation count is read from the
    // console after the run. std::get throws if the script does not parse, so a bad script cannot
    // pass as a count.
    auto operationsFor = [](const std::string& script) {
        auto events =
            std::get<std::vector<host::play::ScriptEvent>>(host::play::parseKeyScript(script));
        std::ostringstream out;
        host::play::PlayHost host(std::move(events), out);
        console::Console console(host);
        editor::Editor editor(console);
        // RunEnd is the normal way out when the script has no more keys. The console is declared
        // outside the try block, so its counter can still be read afterwards.
        try {
            editor.run();
        } catch (const console::RunEnd&) {
        }
        return console.screen.operationCount();
    };
    // Subtracting the run with one key fewer cancels the cost of starting up, which leaves the
    // cost of the last key. F5 changes nothing in the picture but still costs a full refresh.
    EXPECT_EQ(operationsFor("Right") - operationsFor(""), 27u);
    EXPECT_EQ(operationsFor("Right +") - operationsFor("Right"), 27u);
    EXPECT_EQ(operationsFor("Right + F5") - operationsFor("Right +"), 27u);
}

TEST(EditMode, OneKeyTouchesOnlyTheCellsItNames) {
    ScratchDir dir;
    const std::string before = dir.file("before.raw");
    const std::string after = dir.file("after.raw");
    // Both snapshots come from one session: before Right the cursor is on (2, 1) in colour 16,
    // after it on (2, 2). The marker therefore does not move between them.
    play("Down + snap:" + before + " Right snap:" + after, dir);
    const Screen a = readRaw(before);
    const Screen b = readRaw(after);
    ASSERT_EQ(a.size(), 64000u);
    ASSERT_EQ(b.size(), 64000u);
    auto inCell = [](int x, int y, int row, int column) {
        // Turns a pixel counted from 0 into a text cell of 8 x 8 pixels counted from 1: x 72 to 79
        // is column 10, y 24 to 31 is row 4.
        return x / 8 + 1 == column && y / 8 + 1 == row;
    };
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (a[y * 320 + x] == b[y * 320 + x]) {
                continue;
            }
            // Text cells (4, 10) and (4, 11) are picture cells (2, 1) and (2, 2), with preview
            // pixels (3, 25) and (4, 25). The panel area is text rows 11 to 13, columns 1 to 6.
            const bool allowed = inCell(x, y, 4, 10) || inCell(x, y, 4, 11) ||  // cursor cells
                                 (x == 3 && y == 25) || (x == 4 && y == 25) ||  // preview
                                 (y >= 80 && y < 104 && x < 48);                // the panels
            EXPECT_TRUE(allowed) << "pixel " << x << "," << y << " changed";
        }
    }
    // Two identical screens would pass the loop above, so this makes sure that the key did take
    // effect.
    EXPECT_TRUE(cellShows(b, 4, 11, '#', 16));
    EXPECT_EQ(rowText(b, 13, 1, 5, 7), "H: 2 ");
}

}  // namespace
