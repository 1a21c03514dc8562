// Line input through the console on scripted keys: the keys of the action
// table, the value and "Redo from start", the bell, the echo on the screen
// (wrapping, stepping back across rows, scrolling), the cursor mark while
// the editor waits, break, and typed-ahead keys put in 16 at a time.
#include "console/console.h"
#include "console/screen/font.h"
#include "host/play/key_script.h"
#include "host/play/play_host.h"
#include "support/play_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace {

using host::play::ScriptEvent;
using testing_support::rowText;

std::vector<ScriptEvent> parse(const std::string& script) {
    host::play::ParsedScript parsed = host::play::parseKeyScript(script);
    if (const auto* error = std::get_if<host::play::ScriptError>(&parsed)) {
        ADD_FAILURE() << "script error at " << error->token << ": " << error->message;
        return {};
    }
    return std::get<std::vector<ScriptEvent>>(std::move(parsed));
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

testing_support::Screen copyOf(const console::ScreenState& state) {
    return {state.framebuffer.begin(), state.framebuffer.end()};
}

// The 40 cells of a row all black?
bool rowBlank(const testing_support::Screen& s, int row) {
    for (int x = 0; x < 320; ++x) {
        for (int y = (row - 1) * 8; y < row * 8; ++y) {
            if (testing_support::pixel(s, x, y) != 0) {
                return false;
            }
        }
    }
    return true;
}

// Does the cell show the glyph in the colour with the cursor mark over it:
// the colour exclusive-or'ed into all of it, or into its lower four pixel
// rows in insert mode?
bool cellMarked(const testing_support::Screen& s, int row, int column, std::uint8_t code,
                std::uint8_t colour, bool lowerHalf) {
    const auto& glyph = console::font8x8()[code];
    for (int line = 0; line < 8; ++line) {
        for (int bit = 0; bit < 8; ++bit) {
            std::uint8_t expected = (glyph[line] & (0x80 >> bit)) ? colour : 0;
            if (!lowerHalf || line >= 4) {
                expected ^= colour;
            }
            if (testing_support::pixel(s, (column - 1) * 8 + bit, (row - 1) * 8 + line) !=
                expected) {
                return false;
            }
        }
    }
    return true;
}

// Line input on a console over the play host.
class LineInputTest : public ::testing::Test {
protected:
    void keys(const std::string& script) {
        console_.reset();
        host_.emplace(parse(script), out_);
        console_.emplace(*host_);
        console_->screen.setGraphicsMode();
    }
    std::string input(std::string_view prompt = "") {
        return console_->lineInput.inputLine(prompt);
    }
    console::Screen& screen() { return console_->screen; }
    testing_support::Screen shown() { return copyOf(console_->screen.state()); }
    std::string text(int row, int column, int length, std::uint8_t colour = 15) {
        return rowText(shown(), row, column, length, colour);
    }
    std::pair<int, int> cursor() {
        return {console_->screen.state().cursorRow, console_->screen.state().cursorColumn};
    }
    long bells() const {
        const std::string out = out_.str();
        return static_cast<long>(std::count(out.begin(), out.end(), '\a'));
    }

    std::ostringstream out_;
    std::optional<host::play::PlayHost> host_;
    std::optional<console::Console> console_;
};

struct KeysCase {
    const char* script;
    std::string value;
    int bells;
};

TEST_F(LineInputTest, KeysOfTheActionTableEditTheLine) {
    const std::vector<KeysCase> cases = {
        {"\"abc\" Home X Enter", "Xbc", 0},
        {"\"abc\" Home Ins X Enter", "Xabc", 0},
        {"\"abc\" Ins Home X Enter", "Xbc", 0},
        {"\"abc\" Home Ctrl+R X Enter", "Xabc", 0},
        {"\"abc\" Ctrl+K X Enter", "Xbc", 0},
        {"\"abc\" Home Ctrl+N X Enter", "abcX", 0},
        {"\"abc\" Ctrl+] Ctrl+] X Enter", "aXc", 0},
        {"\"abc\" Home Ctrl+\\ X Enter", "aXc", 0},
        {"\"abc\" Home Backspace Enter", "bc", 0},
        {"\"abc\" Backspace Enter", "ab", 0},
        {"\"abc\" Del Enter", "abc", 0},
        {"\"abc\" Left Del Enter", "ab", 0},
        {"\"\\\"abc\" Right Enter", "abc ", 0},
        {"\"\\\"ab\" Tab x Enter", "ab     x", 0},
        {"\"\\\"abcdefg\" Tab x Enter", "abcdefg        x", 0},
        {"\"one two\" Ctrl+Left X Enter", "one Xwo", 0},
        {"\"one two\" Ctrl+B X Enter", "one Xwo", 0},
        {"\"one, two\" Home Ctrl+Right Backspace Backspace Enter", "onetwo", 0},
        {"\"one, two\" Home Ctrl+F Backspace Backspace Enter", "onetwo", 0},
        {"\"abcdef\" Home Right Right Ctrl+End Enter", "ab", 0},
        {"\"abcdef\" Home Right Right Ctrl+E Enter", "ab", 0},
        {"\"abc\" Esc d Enter", "d", 0},
        {"\"abc\" Ctrl+U d Enter", "d", 0},
        {"\"ab\" Ctrl+J c Enter", "abc", 0},
        {"\"ab\" Home Ins Ctrl+J X Enter", "Xb", 0},
        {"a Ctrl+A Ctrl+D Ctrl+Z Enter", "a\x01\x04\x1a", 0},
        {"\"ab\" F1 F10 F12 c Enter", "abc", 0},
        {"\"ab\" Ctrl+Up KP5 c Enter", "abc", 0},
        {"\"ab\" Up Down PgUp Ctrl+Home Alt+X Shift+F1 Ctrl+G c Enter", "abc", 7},
        {"\"ab\" Ctrl+L Ctrl+6 Ctrl+- Ctrl+2 Shift+Tab c Enter", "abc", 5},
        {"Enter", "", 0},
        {"\"  pic.txt  \" Enter", "pic.txt", 0},
        {"\"\\\"my file\\\"\" Enter", "my file", 0},
        {"\"\\\"my file\\\"   \" Enter", "my file", 0},
        {"\"\\\"abc\" Enter", "abc", 0},
        {"\"a\\\"b\" Enter", "a\"b", 0},
    };
    for (const KeysCase& c : cases) {
        out_.str("");
        keys(c.script);
        EXPECT_EQ(input(), c.value) << c.script;
        EXPECT_EQ(bells(), c.bells) << c.script;
    }
}

TEST_F(LineInputTest, The256thCharacterIsRefusedWithTheBell) {
    // End puts the 255 typed characters in, so the 256th comes alone.
    keys(quoted(std::string(255, 'a')) + " End b Enter");
    EXPECT_EQ(input(), std::string(255, 'a'));
    EXPECT_EQ(out_.str(), "\a");
}

TEST_F(LineInputTest, RightAndTabAtTheEndOfAFullLineSoundTheBell) {
    keys(quoted(std::string(255, 'a')) + " Right Tab Enter");
    EXPECT_EQ(input(), std::string(255, 'a'));
    EXPECT_EQ(out_.str(), "\a\a");
}

TEST_F(LineInputTest, ARejectedLineLeavesRedoFromStartAndAFreshPrompt) {
    keys("\"a,b\" Enter \"ok\" Enter");
    screen().locate(10, 1);
    EXPECT_EQ(input("Name:"), "ok");
    const testing_support::Screen s = shown();
    EXPECT_EQ(rowText(s, 10, 1, 9, 15), "Name:a,b ");
    EXPECT_TRUE(rowBlank(s, 11));
    EXPECT_EQ(rowText(s, 12, 1, 16, 15), "Redo from start ");
    EXPECT_EQ(rowText(s, 13, 1, 8, 15), "Name:ok ");
    EXPECT_EQ(cursor(), std::make_pair(14, 1));
}

TEST_F(LineInputTest, AQuotedValueFollowedByMoreIsRejected) {
    keys("\"\\\"ab\\\"c\" Enter \"\\\"ab\\\"  \" Enter");
    screen().locate(3, 1);
    EXPECT_EQ(input("?"), "ab");
    EXPECT_EQ(text(5, 1, 15), "Redo from start");
}

TEST_F(LineInputTest, RejectionsAtTheBottomScrollTheWindow) {
    keys("\"a,b\" Enter \"ok\" Enter");
    screen().locate(23, 1);
    EXPECT_EQ(input("Name:"), "ok");
    // Each line end on row 24 moved everything up by a row: four rows
    // written from row 23 end as rows 20 to 23.
    const testing_support::Screen s = shown();
    EXPECT_EQ(rowText(s, 20, 1, 8, 15), "Name:a,b");
    EXPECT_TRUE(rowBlank(s, 21));
    EXPECT_EQ(rowText(s, 22, 1, 15, 15), "Redo from start");
    EXPECT_EQ(rowText(s, 23, 1, 7, 15), "Name:ok");
    EXPECT_TRUE(rowBlank(s, 24));
    EXPECT_EQ(cursor(), std::make_pair(24, 1));
}

TEST_F(LineInputTest, APromptEndingInColumn40PutsTheLineOnTheNextRow) {
    keys("x Enter");
    screen().locate(5, 31);
    EXPECT_EQ(input("0123456789"), "x");
    EXPECT_EQ(text(5, 31, 10), "0123456789");
    EXPECT_EQ(text(6, 1, 2), "x ");
    EXPECT_EQ(cursor(), std::make_pair(7, 1));
}

TEST_F(LineInputTest, ALongPromptWrapsAtColumn40WithoutTheFitRule) {
    keys("Enter");
    screen().locate(2, 36);
    input("abcdefgh");
    EXPECT_EQ(text(2, 36, 5), "abcde");
    EXPECT_EQ(text(3, 1, 3), "fgh");
}

TEST_F(LineInputTest, EchoBlanksTheCellsOfAShorterTail) {
    keys("\"abcdef\" Home Del Enter");
    screen().locate(3, 1);
    EXPECT_EQ(input(), "bcdef");
    EXPECT_EQ(text(3, 1, 7), "bcdef  ");
}

TEST_F(LineInputTest, EchoShiftsTheTailRightInInsertMode) {
    keys("\"abc\" Home Ins X Enter");
    screen().locate(3, 1);
    EXPECT_EQ(input(">"), "Xabc");
    EXPECT_EQ(text(3, 1, 6), ">Xabc ");
}

TEST_F(LineInputTest, EchoFollowsTheLineAcrossARowEnd) {
    // From column 36, "abcdefgh" takes columns 36 to 40 and 1 to 3 of the
    // next row. Backspace from the first cell of the second row deletes in
    // column 40 and pulls the tail back across the row end.
    keys("\"abcdefgh\" Left Left Left Backspace X Enter");
    screen().locate(3, 36);
    EXPECT_EQ(input(), "abcdXgh");
    EXPECT_EQ(text(3, 36, 5), "abcdX");
    EXPECT_EQ(text(4, 1, 4), "gh  ");
}

TEST_F(LineInputTest, EnterEndsTheRowOfTheEditPosition) {
    // 45 characters from column 1 use two rows; with the edit position on
    // the first, the line end after Enter goes to the second.
    keys(quoted(std::string(45, 'q')) + " Home Enter");
    screen().locate(5, 1);
    input();
    EXPECT_EQ(cursor(), std::make_pair(6, 1));
}

TEST_F(LineInputTest, ALinePastRow24ScrollsAndMovesUpWithTheWindow) {
    const std::string typed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRS";  // 45
    keys("Ctrl+T " + quoted(typed) + " Home X Enter");
    screen().locate(24, 1);
    EXPECT_EQ(input("P:"), "X" + typed.substr(1));
    const testing_support::Screen s = shown();
    EXPECT_EQ(rowText(s, 23, 1, 40, 15), "P:Xbcdefghijklmnopqrstuvwxyz" + typed.substr(26, 12));
    EXPECT_EQ(rowText(s, 24, 1, 8, 15), "MNOPQRS ");
    EXPECT_EQ(rowText(s, 25, 1, 9, 15), "1       2") << "row 25 does not scroll";
    EXPECT_EQ(cursor(), std::make_pair(24, 1));
}

TEST_F(LineInputTest, CtrlTTogglesTheFunctionKeyRowAndTheCursorStays) {
    keys("\"ab\" Ctrl+T c Enter");
    screen().setTextColour(7);
    screen().locate(5, 1);
    EXPECT_EQ(input(), "abc");
    EXPECT_EQ(text(25, 1, 40, 7), "1       2       3       4       5       ");
    EXPECT_EQ(text(5, 1, 4, 7), "abc ");

    keys("Ctrl+T Ctrl+T Enter");
    input();
    EXPECT_TRUE(rowBlank(shown(), 25));
}

struct BreakCase {
    const char* script;
    std::pair<int, int> cursor;
};

TEST_F(LineInputTest, CtrlCMovesToTheEndOfTheLineAndBreaks) {
    const std::vector<BreakCase> cases = {
        {"\"abc\" Home Ctrl+C", {5, 4}},
        {"\"abc\" Home key:0,0", {5, 4}},
        {"\"abc\" Home Ctrl+Break", {5, 1}},  // Ctrl+Break acts where the cursor is
        {"\"abc\" Home Ctrl+C x Enter", {5, 4}},
    };
    for (const BreakCase& c : cases) {
        keys(c.script);
        screen().locate(5, 1);
        try {
            input();
            ADD_FAILURE() << c.script << ": no break";
        } catch (const console::RunEnd& end) {
            EXPECT_EQ(end.reason, console::EndReason::breakRequest) << c.script;
        }
        EXPECT_EQ(cursor(), c.cursor) << c.script;
        EXPECT_EQ(text(5, 1, 4), "abc ") << c.script << ": the mark is gone";
    }
}

// A host that hands keys out in rounds: the keys of one round wait only
// after the program has waited for a key once more. At every wait the test
// may look at the screen; a wait with no round left ends the run.
class RoundHost final : public host::Host {
public:
    explicit RoundHost(const std::vector<std::string>& scripts) {
        for (const std::string& script : scripts) {
            std::deque<host::KeyWord> round;
            for (const ScriptEvent& event : parse(script)) {
                round.push_back(event.key);
            }
            rounds_.push_back(std::move(round));
        }
        nextRound();
    }

    std::function<void(int wait)> atWait;
    std::vector<std::uint32_t> versionAtTake;  // the screen's version as each key is taken
    int breakAtWait = -1;
    int bells = 0;

    bool openDisplay(host::FrameView frame, std::string&) override {
        frame_ = frame;
        return true;
    }
    void closeDisplay() override {}
    bool keyWaiting() override { return !current_.empty(); }
    host::KeyWord takeKey() override {
        versionAtTake.push_back(*frame_.version);
        const host::KeyWord key = current_.front();
        current_.pop_front();
        return key;
    }
    void waitForInput(std::chrono::milliseconds) override {
        if (atWait) {
            atWait(waits_);
        }
        if (waits_++ == breakAtWait) {
            breakPending_ = true;
        } else if (!nextRound()) {
            stopped_ = true;
        }
    }
    void waitedInside() override {}
    host::Interrupt takeInterrupt() override {
        if (breakPending_) {
            breakPending_ = false;
            return host::Interrupt::breakRequest;
        }
        return stopped_ ? host::Interrupt::stopRequest : host::Interrupt::none;
    }
    bool consoleRedirected() override { return true; }
    void writeConsole(std::string_view) override {}
    void bell() override { ++bells; }
    void writeDiagnostic(std::string_view) override {}
    void pictureStatus(std::string_view, bool) override {}

    std::uint32_t version() const { return *frame_.version; }

private:
    bool nextRound() {
        if (rounds_.empty()) {
            return false;
        }
        current_ = std::move(rounds_.front());
        rounds_.pop_front();
        return true;
    }

    std::deque<std::deque<host::KeyWord>> rounds_;
    std::deque<host::KeyWord> current_;
    host::FrameView frame_;
    int waits_ = 0;
    bool breakPending_ = false;
    bool stopped_ = false;
};

class LineInputWait : public ::testing::Test {
protected:
    void rounds(const std::vector<std::string>& scripts) {
        host_.emplace(scripts);
        console_.emplace(*host_);
        console_->screen.setGraphicsMode();
        console_->screen.setTextColour(14);
        host_->atWait = [this](int) { atWaits.push_back(copyOf(console_->screen.state())); };
    }
    std::string input(std::string_view prompt) { return console_->lineInput.inputLine(prompt); }

    std::optional<RoundHost> host_;
    std::optional<console::Console> console_;
    std::vector<testing_support::Screen> atWaits;
};

TEST_F(LineInputWait, TheMarkStandsOnTheEditPositionOnlyWhileWaiting) {
    rounds({"", "\"abc\"", "Home", "Ins", "Enter"});
    console_->screen.locate(3, 1);
    EXPECT_EQ(input("A:"), "abc");
    ASSERT_EQ(atWaits.size(), 4u);

    EXPECT_TRUE(cellMarked(atWaits[0], 3, 3, ' ', 14, false)) << "the empty line";

    EXPECT_TRUE(cellMarked(atWaits[1], 3, 6, ' ', 14, false)) << "after abc";
    EXPECT_EQ(rowText(atWaits[1], 3, 1, 5, 14), "A:abc") << "typed text is shown before the wait";

    EXPECT_TRUE(cellMarked(atWaits[2], 3, 3, 'a', 14, false)) << "after Home";
    EXPECT_TRUE(testing_support::cellShows(atWaits[2], 3, 6, ' ', 14)) << "old mark removed";

    EXPECT_TRUE(cellMarked(atWaits[3], 3, 3, 'a', 14, true)) << "insert mode: the lower half";

    const testing_support::Screen end = copyOf(console_->screen.state());
    EXPECT_EQ(rowText(end, 3, 1, 6, 14), "A:abc ") << "no mark after Enter";
}

TEST_F(LineInputWait, ALineEndingInColumn40PutsTheMarkOnTheNextRow) {
    // From column 3 of row 24, 38 characters fill the row: the edit
    // position's cell is column 1 of a row below the window, so the window
    // scrolls and the line moves up to row 23.
    rounds({quoted(std::string(38, 'z')), "Enter"});
    console_->screen.locate(24, 1);
    EXPECT_EQ(input("P:"), std::string(38, 'z'));
    ASSERT_EQ(atWaits.size(), 1u);
    EXPECT_EQ(rowText(atWaits[0], 23, 1, 40, 14), "P:" + std::string(38, 'z'));
    EXPECT_TRUE(cellMarked(atWaits[0], 24, 1, ' ', 14, false));
}

TEST_F(LineInputWait, CtrlBreakWhileWaitingRemovesTheMarkAndBreaks) {
    rounds({"", "\"abc\" Left"});
    host_->breakAtWait = 1;
    console_->screen.locate(3, 1);
    try {
        input("");
        ADD_FAILURE() << "no break";
    } catch (const console::RunEnd& end) {
        EXPECT_EQ(end.reason, console::EndReason::breakRequest);
    }
    ASSERT_EQ(atWaits.size(), 2u);
    EXPECT_TRUE(cellMarked(atWaits[1], 3, 3, 'c', 14, false));
    EXPECT_EQ(rowText(copyOf(console_->screen.state()), 3, 1, 4, 14), "abc ");
}

// Counts the redraws of a burst: the screen changes between two key reads
// only when a batch has been put into the line.
int redrawsOf(const RoundHost& host) {
    int redraws = 0;
    for (std::size_t i = 1; i < host.versionAtTake.size(); ++i) {
        redraws += host.versionAtTake[i] != host.versionAtTake[i - 1];
    }
    return redraws + (host.version() != host.versionAtTake.back());
}

TEST_F(LineInputWait, ABurstGoesIntoTheLine16CharactersAtATime) {
    // 240 characters, Home, 240 more over them: 15 batches each.
    rounds({quoted(std::string(240, 'a')) + " Home " + quoted(std::string(240, 'b')) + " Enter"});
    console_->screen.locate(1, 1);
    EXPECT_EQ(input(""), std::string(240, 'b'));
    EXPECT_TRUE(atWaits.empty()) << "the keys were all typed ahead";
    EXPECT_EQ(redrawsOf(*host_), 30);
    EXPECT_EQ(host_->bells, 0);
}

TEST_F(LineInputWait, ABatchThatWouldPassTheLimitIsRefusedWhole) {
    // Typed ahead, the 256th character arrives in the sixteenth batch of 16,
    // which is refused as one group with one bell.
    rounds({quoted(std::string(256, 'a')) + " Enter"});
    console_->screen.locate(1, 1);
    EXPECT_EQ(input(""), std::string(240, 'a'));
    EXPECT_EQ(host_->bells, 1);
}

TEST_F(LineInputWait, WaitingKeysAfterAPauseStartANewBatch) {
    // Two characters, a wait, two more: the first pair is on the screen while
    // the editor waits.
    rounds({"\"ab\"", "\"cd\" Enter"});
    console_->screen.locate(1, 1);
    EXPECT_EQ(input(""), "abcd");
    ASSERT_EQ(atWaits.size(), 1u);
    EXPECT_EQ(rowText(atWaits[0], 1, 1, 2, 14), "ab");
}

}  // namespace
