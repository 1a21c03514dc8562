// Menu mode, the new picture and quit, through whole sessions.
#include "support/play_session.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace testing_support;

// Which label is yellow, and are the other three white?
int highlightedEntry(const Screen& s) {
    // Padded to six characters, because rowText reads six columns and the blanks are compared too.
    static constexpr const char* labels[] = {"NOVO  ", "ABRIR ", "SALVAR", "SAIR  "};
    int yellow = 0;
    for (int entry = 1; entry <= 4; ++entry) {
        const std::string label = labels[entry - 1];
        if (rowText(s, 18 + entry, 2, 6, 14) == label) {
            // The result is 0 when all four labels are white and the entry number when exactly one
            // is yellow. A second yellow label gives -1, and a further one leaves it there, so
            // several highlights cannot pass for one.
            yellow = yellow == 0 ? entry : -1;
        } else if (rowText(s, 18 + entry, 2, 6, 15) != label) {
            return -2;  // neither colour: something else is drawn there
        }
    }
    return yellow;
}

struct MenuCase {
    const char* name;
    std::string script;
    int highlighted;  // 0: back in edit mode, all white
};

void PrintTo(const MenuCase& test, std::ostream* os) {
    *os << test.name;
}

class MenuHighlight : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuHighlight, ShowsExactlyTheRightLabelInYellow) {
    EXPECT_EQ(highlightedEntry(play(GetParam().script).screen), GetParam().highlighted);
}

// The menu opens on entry 1, so six Downs would lead to 7 and must stop at 4. In the cases named
// Remembers the menu is closed and opened again within one session, and the highlight must return
// to the entry it was left on.
INSTANTIATE_TEST_SUITE_P(
    MenuMode, MenuHighlight,
    ::testing::Values(MenuCase{"OpensOnTheFirstEntry", "Esc", 1},
                      MenuCase{"DownMoves", "Esc Down", 2},
                      MenuCase{"UpOnFirstEntryKeepsHighlight", "Esc Up", 1},
                      MenuCase{"DownOnLastEntryKeepsHighlight", "Esc " + repeat("Down", 6), 4},
                      MenuCase{"UpFromTheLast", "Esc Down Down Down Up", 3},
                      MenuCase{"OtherKeysChangeNothing", "Esc Down Left Right Enter a M F1 +", 2},
                      MenuCase{"EscapeReturnsToEditModeAllWhite", "Esc Down Esc", 0},
                      MenuCase{"RemembersTheEntry", "Esc Down Down Esc Esc", 3},
                      MenuCase{"RemembersAcrossEditing", "Esc Down Esc Right + Esc", 2}),
    [](const auto& info) { return info.param.name; });

TEST(MenuMode, EscapeLeavesTheCursorOnTheScreen) {
    const Screen s = play("- Right Esc").screen;
    EXPECT_TRUE(cellShows(s, 3, 11, '#', 14));
}

TEST(MenuMode, EditingResumesWithTheSameState) {
    const Screen s = play("- Space Right Esc Down Esc").screen;
    EXPECT_EQ(rowText(s, 11, 1, 5, 7), " 14  ");
    EXPECT_EQ(rowText(s, 13, 1, 5, 7), "H: 2 ");
    EXPECT_TRUE(cellShows(s, 3, 11, '#', 14));
    EXPECT_TRUE(cellFilled(s, 3, 10, 14));
    expectFrame(s);
}

TEST(MenuMode, NewPictureBlackensAllCellsAndKeepsColourAndCursor) {
    // Invert fills the picture; NOVO clears it again.
    const Screen s = play("- Down Right m Esc Space").screen;
    for (int r = 1; r <= 20; ++r) {
        for (int c = 1; c <= 20; ++c) {
            // The cursor stands on (2, 2) and draws over that cell and its preview pixel, so both
            // are checked separately below.
            if (r == 2 && c == 2) {
                continue;
            }
            ASSERT_TRUE(cellFilled(s, r + 2, c + 9, 0)) << r << "," << c;
            ASSERT_EQ(pixel(s, c + 2, r + 23), 0) << r << "," << c;
        }
    }
    EXPECT_TRUE(cellShows(s, 4, 11, '#', 14));
    EXPECT_EQ(pixel(s, 4, 25), 14);
    EXPECT_EQ(rowText(s, 11, 1, 5, 7), " 14  ");
    EXPECT_EQ(highlightedEntry(s), 0);
    expectFrame(s);
}

TEST(MenuMode, NewPictureOnAnEmptyPictureChangesNothing) {
    // Both scripts end in edit mode after opening the menu once, so the whole screens can be
    // compared.
    EXPECT_EQ(play("Esc Space").screen, play("Esc Esc").screen);
}

TEST(MenuMode, QuitEndsWithStatusZeroAskingNothingAndKeepsThePictureBehindTheScenes) {
    ScratchDir dir;
    const PlayResult run = play("- Space Right m Esc Down Down Down Space", dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    // Colour 14 painted at (1, 1), then inverted: (1, 1) is 0, every other
    // cell 15.
    Cells cells(400, 15);
    // The saved cells run row by row, so index 0 is (1, 1). The cursor's cell (1, 2) is saved as
    // 15 like the rest, since the cursor is drawn on the screen and is not part of the picture.
    cells[0] = 0;
    const auto files = rescueFiles(dir);
    // Has to stop the test on failure, because files[0] is used below.
    ASSERT_EQ(files.size(), 1u) << run.err;
    EXPECT_EQ(readFile(files[0].string()), savedFile(cells));
    EXPECT_EQ(run.err, "zebo: the unsaved picture was kept in " + files[0].string() + "\n");
}

TEST(MenuMode, KeysAfterQuitAreNeverRead) {
    // If the keys after Space were still read, the script would run out at a key wait and the
    // status would be 3.
    EXPECT_EQ(play("Esc " + repeat("Down", 3) + "Space Esc Right").status, 0);
}

}  // namespace
