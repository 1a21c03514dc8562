// The screen service: text output rules, scrolling, pixels, boxes and the
// error that leaves everything unchanged.
#include "console/console.h"
#include "console/screen/font.h"
#include "console/screen/print_number.h"
#include "host/play/play_host.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Drives the console's screen through its public calls and checks the result in the framebuffer,
// the palette and the cursor. The fixture builds a console on a play host and enters graphics
// mode, so its tests start from a blank screen. Pixels are counted from 0 on a screen 320 wide,
// while text rows and columns are counted from 1 in cells of 8 by 8 pixels. Since state() refers
// to the live screen, a test that compares before and after must take a copy first.
class ScreenTest : public ::testing::Test {
protected:
    ScreenTest() : host({}, out), console(host) { screen().setGraphicsMode(); }

    console::Screen& screen() { return console.screen; }
    const console::ScreenState& state() { return console.screen.state(); }
    // The framebuffer holds one byte per pixel, row after row. There is no bounds check, so
    // callers must stay within the screen.
    std::uint8_t pixel(int x, int y) { return state().framebuffer[y * 320 + x]; }
    std::pair<int, int> cursor() { return {state().cursorRow, state().cursorColumn}; }

    // Compares all 64 pixels of a cell with the font, taking 0 as the background. Cell (5, 40)
    // covers x 312 to 319 and y 32 to 39. With colour 0 any code stands for a blank cell.
    bool cellShows(int row, int column, std::uint8_t code, std::uint8_t colour) {
        const auto& glyph = console::font8x8()[code];
        for (int line = 0; line < 8; ++line) {
            for (int bit = 0; bit < 8; ++bit) {
                // The highest bit of a glyph line is its leftmost pixel, so 0x80 moves right as x
                // grows.
                const std::uint8_t expected = (glyph[line] & (0x80 >> bit)) ? colour : 0;
                if (pixel((column - 1) * 8 + bit, (row - 1) * 8 + line) != expected) {
                    return false;
                }
            }
        }
        return true;
    }

    // Expects the run to end with "Illegal function call".
    template <typename Operation>
    void expectIllegalFunctionCall(Operation operation) {
        // Only RunEnd is caught; another kind of exception goes on to the test framework and fails
        // the test there. An operation that returns normally is recorded as a failure.
        try {
            operation();
            ADD_FAILURE() << "no error raised";
        } catch (const console::RunEnd& end) {
            EXPECT_EQ(end.reason, console::EndReason::fatal);
            EXPECT_EQ(end.message, "Illegal function call");
        }
    }

    // Members are built in the order declared: the host takes the stream and the console takes the
    // host, so this order must stay.
    std::ostringstream out;
    host::play::PlayHost host;
    console::Console console;
};

TEST_F(ScreenTest, EnteringTheModeSetsTheStartState) {
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
    EXPECT_EQ(state().textColour, 15);
    for (std::uint8_t p : state().framebuffer) {
        // Stops at the first wrong pixel instead of reporting thousands of them.
        ASSERT_EQ(p, 0);
    }
    // Palette entries 7, 14 and 15 are light grey, yellow and white.
    EXPECT_EQ(state().palette[7 * 3], 42);
    // An entry is three bytes, red, green and blue, each from 0 to 63. Entry 14 starts at byte 42,
    // so byte 44 is its blue.
    EXPECT_EQ(state().palette[14 * 3 + 2], 21);
    EXPECT_EQ(state().palette[15 * 3 + 1], 63);
}

TEST_F(ScreenTest, SecondSetGraphicsModeChangesNothing) {
    screen().setTextColour(3);
    screen().locate(7, 9);
    screen().plot(5, 5, 44);
    const console::ScreenState before = state();
    // The fixture has already entered the mode once, so this is the repeated call.
    screen().setGraphicsMode();
    EXPECT_EQ(state().framebuffer, before.framebuffer);
    EXPECT_EQ(cursor(), std::make_pair(7, 9));
    EXPECT_EQ(state().textColour, 3);
}

TEST_F(ScreenTest, FitRuleAtColumns35And36) {
    screen().locate(5, 35);
    screen().printText("abcdef", false);
    // 35 + 6 - 1 = 40, so the last character takes the last column. The cursor then waits at
    // column 41 and does not wrap yet.
    EXPECT_EQ(cursor(), std::make_pair(5, 41)) << "six characters fit from column 35";
    EXPECT_TRUE(cellShows(5, 40, 'f', 15));

    screen().locate(8, 36);
    screen().printText("abcdef", false);
    // 36 + 6 - 1 = 41 is one too many, so the item moves down whole: a to f fill columns 1 to 6
    // and the cursor stops at 7.
    EXPECT_EQ(cursor(), std::make_pair(9, 7)) << "from column 36 the item moves to the next row";
    EXPECT_TRUE(cellShows(9, 1, 'a', 15));
    EXPECT_TRUE(cellShows(8, 36, ' ', 0)) << "nothing was written on row 8";
}

TEST_F(ScreenTest, FortyCharacterItemEndsOnTheNextRow) {
    screen().locate(3, 1);
    screen().printText(std::string(40, 'x'), true);
    // The full row leaves the cursor at column 41 and the line end moves it down once. Wrapping at
    // column 40 as well would skip a row and give row 5.
    EXPECT_EQ(cursor(), std::make_pair(4, 1));
    EXPECT_TRUE(cellShows(3, 40, 'x', 15));
}

TEST_F(ScreenTest, LongerItemStartsAtColumnOneAndWraps) {
    screen().locate(3, 10);
    screen().printText(std::string(45, 'y'), false);
    EXPECT_TRUE(cellShows(4, 1, 'y', 15));
    EXPECT_TRUE(cellShows(5, 5, 'y', 15));
    // 45 characters do not fit from column 10, so the item starts on row 4. 40 fill that row, the
    // other 5 go on row 5, and the cursor follows at column 6.
    EXPECT_EQ(cursor(), std::make_pair(5, 6));
}

TEST_F(ScreenTest, LocateWithRowAloneKeepsColumn41) {
    screen().locate(12, 40);
    screen().printText("z", false);
    EXPECT_EQ(cursor(), std::make_pair(12, 41));
    screen().locateRow(12);
    EXPECT_EQ(cursor(), std::make_pair(12, 41));
    // The waiting column 41 takes effect only now: the next character wraps to the start of row
    // 13.
    screen().writeCharacter('q');
    EXPECT_TRUE(cellShows(13, 1, 'q', 15));

    // Brings the column back to 1, so the same locateRow call now ends at column 1 and is shown to
    // keep whatever column it finds.
    screen().lineEnd();
    screen().locateRow(12);
    EXPECT_EQ(cursor(), std::make_pair(12, 1));
}

TEST_F(ScreenTest, LineEndOnRow23DoesNotScroll) {
    screen().locate(1, 1);
    screen().printText("A", false);
    screen().locate(23, 1);
    screen().lineEnd();
    // Row 24 is still free to move to, so the A on row 1 must stay where it is.
    EXPECT_EQ(cursor(), std::make_pair(24, 1));
    EXPECT_TRUE(cellShows(1, 1, 'A', 15));
}

TEST_F(ScreenTest, LineEndOnRow24ScrollsRowsOneTo24AndLeavesRow25) {
    screen().locate(2, 1);
    screen().printText("B", false);
    screen().locate(24, 3);
    screen().printText("C", false);
    screen().locate(25, 5);
    screen().printText("D", false);
    screen().plot(100, 4, 9);  // on row 1: scrolled away
    // Printing on row 25 left the cursor there, so it has to go back to row 24 for the scroll
    // under test.
    screen().locate(24, 10);
    screen().lineEnd();
    EXPECT_EQ(cursor(), std::make_pair(24, 1));
    EXPECT_TRUE(cellShows(1, 1, 'B', 15)) << "row 2 moved up to row 1";
    EXPECT_TRUE(cellShows(23, 3, 'C', 15)) << "row 24 moved up to row 23";
    for (int x = 0; x < 320; ++x) {
        // Row 24 begins at (24 - 1) * 8 = 184 and ends at 191.
        for (int y = 184; y < 192; ++y) {
            ASSERT_EQ(pixel(x, y), 0) << "row 24 is blank";
        }
    }
    EXPECT_TRUE(cellShows(25, 5, 'D', 15)) << "row 25 never scrolls";
    EXPECT_EQ(pixel(100, 4), 0);
}

TEST_F(ScreenTest, LineEndOnRow25ScrollsAndMovesToRow24) {
    screen().locate(25, 1);
    screen().printText("E", true);
    // There is no row 26, so the cursor goes up to row 24, and the E stays on row 25 outside the
    // scrolled area.
    EXPECT_EQ(cursor(), std::make_pair(24, 1));
    EXPECT_TRUE(cellShows(25, 1, 'E', 15));
}

TEST_F(ScreenTest, CharacterRepaintsTheWholeCell) {
    screen().setTextColour(40);
    screen().locate(4, 4);
    // Code DB is the solid block, which sets the whole cell to 40. A gap in the # that was not
    // repainted would still show that colour.
    screen().printText("\xDB", false);
    screen().setTextColour(3);
    screen().locate(4, 4);
    screen().printText("#", false);
    EXPECT_TRUE(cellShows(4, 4, '#', 3)) << "no pixel of colour 40 is left";
}

TEST_F(ScreenTest, PrintNumberWritesTheTextAndOneBlank) {
    screen().locate(6, 3);
    // The result takes three cells: a blank in the sign's place, the digit, and the blank that
    // follows a number. The last argument ends the line.
    console::printNumber(screen(), std::int16_t{7}, true);
    EXPECT_TRUE(cellShows(6, 3, ' ', 15));
    EXPECT_TRUE(cellShows(6, 4, '7', 15));
    EXPECT_TRUE(cellShows(6, 5, ' ', 15));
    EXPECT_EQ(cursor(), std::make_pair(7, 1));
}

TEST_F(ScreenTest, PlotClipsAndTakesTheLowEightBitsOfTheColour) {
    const console::ScreenState before = state();
    // Without clipping, x = 320 on row 10 would be index 3520, the first pixel of row 11, and x =
    // -1 would be the last pixel of row 9.
    screen().plot(320, 10, 5);
    screen().plot(-1, 10, 5);
    screen().plot(10, 200, 5);
    screen().plot(10, -1, 5);
    EXPECT_EQ(state().framebuffer, before.framebuffer);

    screen().plot(10, 10, 7);
    // 256 has zero in its low eight bits, so this paints colour 0 over the 7. Likewise -1 becomes
    // 255 below.
    screen().plot(10, 10, 256);
    EXPECT_EQ(pixel(10, 10), 0);
    screen().plot(11, 10, -1);
    EXPECT_EQ(pixel(11, 10), 255);
    screen().plot(2.5f, 3.5f, 9);  // halves to even: (2, 4)
    EXPECT_EQ(pixel(2, 4), 9);
}

TEST_F(ScreenTest, UnplotUsesColourZeroWhateverTheTextColour) {
    // The pixel is set first, so that the 0 found later comes from unplot and not from the blank
    // start.
    screen().plot(0, 6, 12);
    screen().setTextColour(9);
    screen().unplot(0, 6);
    EXPECT_EQ(pixel(0, 6), 0);
}

TEST_F(ScreenTest, DrawBoxSetsTheOutlineWithBothCornersInEitherOrder) {
    screen().drawBox(1, 22, 24, 45, 15);
    int set = 0;
    for (std::uint8_t p : state().framebuffer) {
        set += p == 15;
    }
    // Both sides are 24 pixels long, x from 1 to 24 and y from 22 to 45. Four sides less the
    // corners counted twice give 4 * 24 - 4 = 92.
    EXPECT_EQ(set, 92);
    EXPECT_EQ(pixel(1, 22), 15);
    EXPECT_EQ(pixel(24, 45), 15);
    EXPECT_EQ(pixel(2, 23), 0) << "the inside stays untouched";

    const auto oneWay = state().framebuffer;
    screen().clearScreen();
    screen().drawBox(24, 45, 1, 22, 271);  // 271 is 15 in its low eight bits
    EXPECT_EQ(state().framebuffer, oneWay);

    screen().clearScreen();
    screen().drawBox(233, 177, 70, 14, 15);
    const auto swapped = state().framebuffer;
    screen().clearScreen();
    screen().drawBox(70, 14, 233, 177, 15);
    EXPECT_EQ(state().framebuffer, swapped);
}

TEST_F(ScreenTest, DrawBoxIsClippedToTheScreen) {
    // The four edges all lie outside, so nothing is drawn. Moving the corners to the screen's
    // border instead would paint a frame there.
    screen().drawBox(-10, -10, 400, 250, 4);
    EXPECT_EQ(pixel(0, 100), 0) << "the left edge lies off the screen";
    EXPECT_EQ(pixel(100, 0), 0);
    // A box whose corners are equal is a single pixel.
    screen().drawBox(5, 5, 5, 5, 6);
    EXPECT_EQ(pixel(5, 5), 6);
}

TEST_F(ScreenTest, ClearScreenKeepsPaletteAndTextColour) {
    screen().setTextColour(33);
    screen().plot(5, 199, 8);
    screen().locate(9, 9);
    screen().clearScreen();
    EXPECT_EQ(state().textColour, 33);
    EXPECT_EQ(state().palette[15 * 3], 63);
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
    for (std::uint8_t p : state().framebuffer) {
        ASSERT_EQ(p, 0);
    }
}

TEST_F(ScreenTest, OutOfRangeArgumentsAreErrorFiveAndChangeNothing) {
    screen().setTextColour(12);
    screen().locate(4, 6);
    const console::ScreenState before = state();
    expectIllegalFunctionCall([&] { screen().setTextColour(256); });
    expectIllegalFunctionCall([&] { screen().setTextColour(-1); });
    expectIllegalFunctionCall([&] { screen().locate(26, 1); });
    expectIllegalFunctionCall([&] { screen().locate(0, 1); });
    // The row is valid here and the column is not. The cursor check below would catch a row that
    // was stored before the column was refused.
    expectIllegalFunctionCall([&] { screen().locate(1, 0); });
    expectIllegalFunctionCall([&] { screen().locate(1, 41); });
    expectIllegalFunctionCall([&] { screen().locateRow(0); });
    expectIllegalFunctionCall([&] { screen().locateRow(26); });
    EXPECT_EQ(state().textColour, 12);
    EXPECT_EQ(cursor(), std::make_pair(4, 6));
    EXPECT_EQ(state().framebuffer, before.framebuffer);

    // The limits themselves are accepted; an error raised here would leave the test and fail it.
    screen().setTextColour(255);
    screen().setTextColour(0);
    screen().locate(25, 40);
    EXPECT_EQ(cursor(), std::make_pair(25, 40));
}

TEST(ScreenBeforeTheMode, DrawingIsErrorFive) {
    std::ostringstream out;
    host::play::PlayHost host({}, out);
    // A console of its own, because the fixture enters graphics mode at once. The coordinates are
    // valid, so the missing mode is what raises the error.
    console::Console console(host);
    EXPECT_THROW(console.screen.plot(1, 1, 1), console::RunEnd);
    EXPECT_THROW(console.screen.unplot(1, 1), console::RunEnd);
    EXPECT_THROW(console.screen.drawBox(1, 1, 2, 2, 1), console::RunEnd);
}

TEST_F(ScreenTest, CursorMarkTogglesByExclusiveOr) {
    screen().setTextColour(12);
    screen().locate(5, 5);
    screen().printText("\xDB", false);
    // Printing moved the cursor on, so it returns to the solid cell, whose top left pixel is (32,
    // 32).
    screen().locate(5, 5);
    const auto before = state().framebuffer;
    screen().toggleCursorMark(false);
    EXPECT_EQ(pixel(32, 32), 0) << "12 xor 12";
    screen().toggleCursorMark(false);
    EXPECT_EQ(state().framebuffer, before);
    screen().toggleCursorMark(true);
    EXPECT_EQ(pixel(32, 35), 12) << "the upper half is left alone in insert mode";
    EXPECT_EQ(pixel(32, 36), 0);
}

TEST_F(ScreenTest, FunctionKeyRowFillsRow25AndComesBackAfterClearing) {
    screen().locate(3, 3);
    screen().setFunctionKeyRow(true);
    EXPECT_EQ(cursor(), std::make_pair(3, 3));
    for (int key = 1; key <= 5; ++key) {
        // Five labels share 40 columns, 8 for each key: key 1 starts at column 1, key 2 at 9 and
        // key 5 at 33.
        const int column = (key - 1) * 8 + 1;
        EXPECT_TRUE(cellShows(25, column, static_cast<std::uint8_t>('0' + key), 15));
        EXPECT_TRUE(cellShows(25, column + 1, ' ', 15));
    }
    screen().clearScreen();
    EXPECT_TRUE(cellShows(25, 9, '2', 15));
    screen().setFunctionKeyRow(false);
    // y = 196 runs through the middle of row 25, which covers 192 to 199.
    for (int x = 0; x < 320; ++x) {
        ASSERT_EQ(pixel(x, 196), 0);
    }
}

}  // namespace
