// The line editor's edit buffer and the value of a typed line, driven
// directly: which key does what, where the edit position goes, the limit of
// 255 characters, and which lines give which value.
#include "console/line_input/line_editor.h"
#include "console/line_input/line_value.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using console::KeyCode;
using console::LineAction;
using console::LineEditor;

KeyCode character(std::uint8_t code) {
    return {KeyCode::Kind::character, code};
}
// The kind matters as much as the number: character 3 is Ctrl+C and breaks, while extended 3 is
// Ctrl+2 and only asks for the bell.
KeyCode extended(std::uint8_t scan) {
    return {KeyCode::Kind::extended, scan};
}

struct KeyCase {
    const char* name;
    KeyCode key;
    LineAction action;
};

TEST(LineEditorKeys, EveryKeyOfTheTableHasItsAction) {
    // Several keys may share an action, as Home and Ctrl+K do. Two of the outcomes are easily
    // confused: silent keys are ignored without a sound, whereas bell keys are refused aloud.
    const std::vector<KeyCase> cases = {
        {"Enter", character(13), LineAction::enter},
        {"Left", extended(75), LineAction::left},
        {"Ctrl+]", character(29), LineAction::left},
        {"Right", extended(77), LineAction::right},
        {"Ctrl+\\", character(28), LineAction::right},
        {"Home", extended(71), LineAction::home},
        {"Ctrl+K", character(11), LineAction::home},
        {"End", extended(79), LineAction::end},
        {"Ctrl+N", character(14), LineAction::end},
        {"Ctrl+Left", extended(115), LineAction::wordLeft},
        {"Ctrl+B", character(2), LineAction::wordLeft},
        {"Ctrl+Right", extended(116), LineAction::wordRight},
        {"Ctrl+F", character(6), LineAction::wordRight},
        {"Ctrl+End", extended(117), LineAction::deleteToEnd},
        {"Ctrl+E", character(5), LineAction::deleteToEnd},
        {"Escape", character(27), LineAction::deleteLine},
        {"Ctrl+U", character(21), LineAction::deleteLine},
        {"Ctrl+J", character(10), LineAction::nothing},
        {"Ctrl+C", character(3), LineAction::breakKey},
        {"zero key word", {KeyCode::Kind::breakWord, 0}, LineAction::breakKey},
        {"Backspace", character(8), LineAction::backspace},
        {"Delete", extended(83), LineAction::deleteCharacter},
        {"Tab", character(9), LineAction::tab},
        {"Insert", extended(82), LineAction::toggleInsert},
        {"Ctrl+R", character(18), LineAction::toggleInsert},
        {"Ctrl+T", character(20), LineAction::toggleFunctionKeys},
        {"F1", extended(59), LineAction::silent},
        {"F10", extended(68), LineAction::silent},
        {"F11", extended(133), LineAction::silent},
        {"F12", extended(134), LineAction::silent},
        {"Up", extended(72), LineAction::bell},
        {"Down", extended(80), LineAction::bell},
        {"Page Up", extended(73), LineAction::bell},
        {"Page Down", extended(81), LineAction::bell},
        {"Ctrl+Home", extended(119), LineAction::bell},
        {"Ctrl+Page Down", extended(118), LineAction::bell},
        {"Ctrl+Page Up", extended(132), LineAction::bell},
        {"Ctrl+Print Screen", extended(114), LineAction::bell},
        {"Shift+F1", extended(84), LineAction::bell},
        {"Alt+F10", extended(113), LineAction::bell},
        {"Shift+F11", extended(135), LineAction::bell},
        {"Alt+F12", extended(140), LineAction::bell},
        {"Alt+Q", extended(16), LineAction::bell},
        {"Alt+M", extended(50), LineAction::bell},
        {"Alt+=", extended(131), LineAction::bell},
        {"Shift+Tab", extended(15), LineAction::bell},
        {"Ctrl+2", extended(3), LineAction::bell},
        {"Ctrl+G", character(7), LineAction::bell},
        {"Ctrl+L", character(12), LineAction::bell},
        {"Ctrl+^", character(30), LineAction::bell},
        {"Ctrl+_", character(31), LineAction::bell},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(console::lineAction(c.key), c.action) << c.name;
    }
}

TEST(LineEditorKeys, ControlCharactersWithoutAnActionAreTyped) {
    // Together with the character keys in the table above, this list names each code from 1 to 31
    // exactly once. A control code given a new action has to move from here to that table.
    for (int code : {1, 4, 15, 16, 17, 19, 22, 23, 24, 25, 26, 127, 32, 65, 128, 252, 254, 255}) {
        EXPECT_EQ(console::lineAction(character(static_cast<std::uint8_t>(code))), LineAction::type)
            << "code " << code;
    }
}

// A line typed key by key: letters go in with type(), everything else with
// apply(). Returns whether every key was accepted without the bell.
bool typeKeys(LineEditor& editor, const std::vector<LineAction>& actions) {
    bool quiet = true;
    for (LineAction action : actions) {
        // apply stands on the left of && so that it runs for every action. The other way round,
        // the first refusal would skip all the keys after it.
        quiet = editor.apply(action) && quiet;
    }
    return quiet;
}

// Leaves the edit position after the last character. The result of type is dropped, so a text of
// more than 255 characters would be refused whole and give an empty line.
LineEditor lineWith(const std::string& text) {
    LineEditor editor;
    editor.type(text);
    return editor;
}

TEST(LineEditor, HomeSwitchesInsertModeOff) {
    LineEditor overwrite = lineWith("abc");
    overwrite.apply(LineAction::home);
    overwrite.type("X");
    // Home puts the position on "a", and X replaces it because insert mode is off.
    EXPECT_EQ(overwrite.text(), "Xbc");

    LineEditor insert = lineWith("abc");
    // The order counts: toggling after Home leaves insert mode on, so X pushes "abc" to the right.
    // The block below has the reverse order, where Home switches the mode off again and X
    // overwrites.
    typeKeys(insert, {LineAction::home, LineAction::toggleInsert});
    insert.type("X");
    EXPECT_EQ(insert.text(), "Xabc");

    LineEditor insertThenHome = lineWith("abc");
    typeKeys(insertThenHome, {LineAction::toggleInsert, LineAction::home});
    insertThenHome.type("X");
    EXPECT_EQ(insertThenHome.text(), "Xbc");
}

TEST(LineEditor, InsertModeAfterEachKey) {
    struct Case {
        LineAction action;
        bool insertAfter;  // starting with insert mode on
    };
    // Moving, deleting to the end or the whole line, Enter and break all end insert mode, while
    // Backspace, Delete and Tab keep it. The action called nothing also ends it, unlike silent and
    // bell. toggleInsert gives false only because the mode starts on.
    const std::vector<Case> cases = {
        {LineAction::enter, false},
        {LineAction::left, false},
        {LineAction::right, false},
        {LineAction::home, false},
        {LineAction::end, false},
        {LineAction::wordLeft, false},
        {LineAction::wordRight, false},
        {LineAction::deleteToEnd, false},
        {LineAction::deleteLine, false},
        {LineAction::nothing, false},
        {LineAction::breakKey, false},
        {LineAction::backspace, true},
        {LineAction::deleteCharacter, true},
        {LineAction::tab, true},
        {LineAction::toggleInsert, false},
        {LineAction::toggleFunctionKeys, true},
        {LineAction::silent, true},
        {LineAction::bell, true},
    };
    for (const Case& c : cases) {
        LineEditor editor = lineWith("ab cd");
        // Left has to come before the toggle, since it would switch insert mode off again. It also
        // places the position on the "d", so that moves in both directions and Delete have
        // something to work on.
        editor.apply(LineAction::left);
        editor.apply(LineAction::toggleInsert);
        // Without this check, the rows that expect false would pass even if the toggle had never
        // worked.
        ASSERT_TRUE(editor.insertMode());
        editor.apply(c.action);
        EXPECT_EQ(editor.insertMode(), c.insertAfter) << static_cast<int>(c.action);
    }
}

struct EditCase {
    const char* name;
    std::string start;
    // Must not exceed the length of the start text, because the position is reached with Right,
    // which types a blank at the end of the line.
    std::size_t position;  // where the keys start
    std::vector<LineAction> keys;
    std::string text;
    std::size_t positionAfter;
};

TEST(LineEditor, EditingKeysChangeLineAndPosition) {
    using A = LineAction;
    // Tab fills up to the next multiple of 8, so it types 8 minus the remainder of the position: 5
    // blanks from 3, a full 8 from 8. From 2 it overwrites six characters and leaves "ij". For
    // word moves, comma, full stop and blank all separate words, so Ctrl+Right in "one, two"
    // passes "one", then both separators, and lands on 5. Backspace at position 0 acts like
    // Delete.
    const std::vector<EditCase> cases = {
        {"Backspace at position 0 takes the first character", "abc", 0, {A::backspace}, "bc", 0},
        {"Backspace inside deletes before the position", "abc", 2, {A::backspace}, "ac", 1},
        {"Backspace on an empty line does nothing", "", 0, {A::backspace}, "", 0},
        {"Delete at the end changes nothing", "abc", 3, {A::deleteCharacter}, "abc", 3},
        {"Delete takes the character at the position", "abc", 1, {A::deleteCharacter}, "ac", 1},
        {"Right at the end types a blank", "abc", 3, {A::right}, "abc ", 4},
        {"Right inside only moves", "abc", 1, {A::right}, "abc", 2},
        {"Left at position 0 stays", "abc", 0, {A::left}, "abc", 0},
        {"Tab at position 3 types 5 blanks", "abc", 3, {A::tab}, "abc     ", 8},
        {"Tab at position 8 types 8 blanks", "abcdefgh", 8, {A::tab}, "abcdefgh        ", 16},
        {"Tab inside overwrites", "abcdefghij", 2, {A::tab}, "ab      ij", 8},
        {"Ctrl+Left from the end goes to the word's start",
         "one two",
         7,
         {A::wordLeft},
         "one two",
         4},
        {"Ctrl+Left on a word's start goes to the word before",
         "one two",
         4,
         {A::wordLeft},
         "one two",
         0},
        {"Ctrl+Right skips the word and the separators",
         "one, two",
         0,
         {A::wordRight},
         "one, two",
         5},
        {"Ctrl+Right stops at the end", "one, two", 6, {A::wordRight}, "one, two", 8},
        {"Ctrl+Right over trailing separators reaches the end",
         "ab..",
         0,
         {A::wordRight},
         "ab..",
         4},
        {"Ctrl+End deletes from the position", "abcdef", 2, {A::deleteToEnd}, "ab", 2},
        {"Escape deletes the whole line", "abcdef", 3, {A::deleteLine}, "", 0},
        {"End goes after the last character", "abc", 0, {A::end}, "abc", 3},
        {"Home goes to position 0", "abc", 2, {A::home}, "abc", 0},
    };
    for (const EditCase& c : cases) {
        LineEditor editor = lineWith(c.start);
        // Typing the start text left the position at its end, so the walk to the starting position
        // begins from 0.
        editor.apply(LineAction::home);
        for (std::size_t i = 0; i < c.position; ++i) {
            editor.apply(LineAction::right);
        }
        // A wrong starting position would make the results below meaningless, so the test stops
        // here.
        ASSERT_EQ(editor.position(), c.position) << c.name;
        // The result is not looked at: this table covers text and position, and the bell is left
        // to the tests of the limit.
        typeKeys(editor, c.keys);
        EXPECT_EQ(editor.text(), c.text) << c.name;
        EXPECT_EQ(editor.position(), c.positionAfter) << c.name;
    }
}

TEST(LineEditor, OverwritingPastTheEndGrowsTheLineByWhatReachesPast) {
    LineEditor editor = lineWith("abcd");
    editor.apply(LineAction::left);
    editor.apply(LineAction::left);
    // From position 2, X and Y replace "c" and "d" and only Z lies beyond the end, so the length
    // goes from 4 to 5 and not to 7.
    EXPECT_TRUE(editor.type("XYZ"));
    EXPECT_EQ(editor.text(), "abXYZ");
    EXPECT_EQ(editor.position(), 5u);
}

// The fixture is built anew for each test, so every one starts with 255 characters, the position
// behind the last and insert mode off, whatever another test did to its line.
class LineEditorLimit : public ::testing::Test {
protected:
    // Relies on type accepting a group that reaches the limit exactly. The size check in the first
    // test would show it if the group were refused.
    LineEditorLimit() { full.type(std::string(255, 'a')); }
    LineEditor full;
};

TEST_F(LineEditorLimit, The256thCharacterIsRefused) {
    EXPECT_EQ(full.text().size(), 255u);
    EXPECT_FALSE(full.type("b"));
    EXPECT_EQ(full.text(), std::string(255, 'a'));
    EXPECT_EQ(full.position(), 255u);
}

TEST_F(LineEditorLimit, RightAndTabAtTheEndOfAFullLineAskForTheBell) {
    // Right at the end would type a blank, which would be character 256. The false result is the
    // request for the bell.
    EXPECT_FALSE(full.apply(LineAction::right));
    // At position 255 the next multiple of 8 is 256, so even this single blank is too many.
    EXPECT_FALSE(full.apply(LineAction::tab));
    EXPECT_EQ(full.text().size(), 255u);
}

TEST_F(LineEditorLimit, OverwritingInsideAFullLineIsAllowed) {
    full.apply(LineAction::home);
    // What counts is the length the line would have afterwards. Two characters written over the
    // first two leave it at 255, so a full line can still be changed.
    EXPECT_TRUE(full.type("XY"));
    EXPECT_EQ(full.text().substr(0, 3), "XYa");
    EXPECT_EQ(full.text().size(), 255u);
}

TEST_F(LineEditorLimit, InsertingIntoAFullLineIsRefused) {
    full.apply(LineAction::home);
    full.apply(LineAction::toggleInsert);
    // The same key that is accepted when overwriting would make 256 characters when inserting.
    EXPECT_FALSE(full.type("X"));
    EXPECT_EQ(full.text(), std::string(255, 'a'));
    // A refused insertion must leave the position alone as well as the text.
    EXPECT_EQ(full.position(), 0u);
}

TEST(LineEditor, AGroupThatWouldPassTheLimitIsRefusedWhole) {
    LineEditor editor = lineWith(std::string(250, 'a'));
    // 250 and 6 make 256, and the five characters that would have fitted are not taken either. The
    // group of five below then reaches exactly 255.
    EXPECT_FALSE(editor.type("bcdefg")) << "six characters make 256";
    EXPECT_EQ(editor.text(), std::string(250, 'a'));
    EXPECT_TRUE(editor.type("bcdef"));
    EXPECT_EQ(editor.text().size(), 255u);
}

TEST(LineEditor, TabIsRefusedWholeWhenItsBlanksPassTheLimit) {
    // 247 is one short of a multiple of 8, so this tab types a single blank.
    LineEditor editor = lineWith(std::string(247, 'a'));
    EXPECT_TRUE(editor.apply(LineAction::tab)) << "one blank reaches 248";
    // From 248 on every tab would reach 256.
    while (editor.text().size() < 255) {
        // Kept for comparison, since a refused tab must not leave some of its blanks behind. At
        // 250, for instance, it would need six and only five fit.
        const std::string before = editor.text();
        EXPECT_FALSE(editor.apply(LineAction::tab)) << "at " << before.size();
        EXPECT_EQ(editor.text(), before);
        // Moves the loop on by one character, as the refused tab adds nothing. The rounds run at
        // lengths 248 to 254.
        editor.type("b");
    }
}

struct ValueCase {
    const char* name;
    std::string line;
    // No value means that the line is refused, which differs from an empty string: an empty line
    // is accepted and its value is "".
    std::optional<std::string> value;
};

TEST(LineValue, LinesAndTheirValues) {
    // A value counts as quoted only when a quote is the first character after leading blanks, tabs
    // and line feeds. It then runs to the next quote or the end of the line, and only blanks, tabs
    // and line feeds may follow that quote. An unquoted value loses blanks at its end but keeps a
    // tab, and a comma anywhere in it refuses the line.
    const std::vector<ValueCase> cases = {
        {"blanks around an unquoted value go", "  pic.txt  ", "pic.txt"},
        {"a quoted value keeps its blanks", "\"my file\"", "my file"},
        {"no closing quote: to the end of the line", "\"abc", "abc"},
        {"nothing is removed from a quoted value", "\" ab \"", " ab "},
        {"an unclosed quote keeps trailing blanks", "\"abc  ", "abc  "},
        {"a quote after the first character is ordinary", "a\"b", "a\"b"},
        {"a comma after an unquoted value is refused", "a,b", std::nullopt},
        {"a trailing comma is refused", "abc,", std::nullopt},
        {"a character after the closing quote is refused", "\"ab\"c", std::nullopt},
        {"a comma after the closing quote is refused", "\"ab\",", std::nullopt},
        {"blanks after the closing quote are accepted", "\"ab\"   ", "ab"},
        {"tabs and line feeds after the closing quote are skipped", "\"ab\" \t\n", "ab"},
        {"a comma inside quotes is text", "\"a,b\"", "a,b"},
        {"leading tabs and line feeds are skipped", "\t\n x", "x"},
        {"only blanks are trimmed at the end", "x\t", "x\t"},
        {"an empty line gives the empty string", "", ""},
        {"a line of blanks gives the empty string", "     ", ""},
        {"a lone quote gives the empty string", "\"", ""},
    };
    for (const ValueCase& c : cases) {
        // Comparing optionals covers both outcomes at once: two empty ones are equal, and a
        // refused line never equals an accepted empty string.
        EXPECT_EQ(console::convertLine(c.line), c.value) << c.name;
    }
}

}  // namespace
