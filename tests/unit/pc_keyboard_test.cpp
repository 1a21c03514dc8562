// The PC keyboard table against the key words that a PC's BIOS extended
// keyboard services report, for the keys the program and its line editor
// care about, and the keys that give no word at all.
#include "host/tables/pc_keyboard.h"

#include "console/keyboard/keyboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using host::characterKeyWord;
using host::isBreakCombination;
using host::KeyWord;
using host::Modifiers;
using host::PcKey;
using host::pcKeyWord;

// The three flags are positional: Shift, Ctrl, Alt, in that order. The tables below depend on it,
// both through these constants and through the combinations they spell out, such as
// Modifiers{true, true, false} for Ctrl+Shift.
constexpr Modifiers plain{};
constexpr Modifiers shift{true, false, false};
constexpr Modifiers ctrl{false, true, false};
constexpr Modifiers alt{false, false, true};

// Turns a word into text so that a mismatch reads as numbers: KeyWord{97, 30} becomes "97,30". An
// absent word becomes "nothing", which no pair of numbers can equal, so a missing word and the
// zero word "0,0" stay distinct.
std::string describe(std::optional<KeyWord> word) {
    if (!word) {
        return "nothing";
    }
    // std::to_string writes the character as its decimal code, so control codes such as 13 or 27
    // stay readable in a failure message.
    return std::to_string(word->character) + "," + std::to_string(word->scan);
}

// One row of a table: a key pressed with some modifiers, and the word it must give.
struct Case {
    const char* name;
    PcKey key;
    Modifiers modifiers;
    // std::nullopt means that the key press must give no word at all, which differs from a word
    // whose character is 0.
    std::optional<KeyWord> word;
};

// Shared check behind the table tests of pcKeyWord. A failed row doesn't stop the loop, so one run
// reports all the wrong rows of a table.
void expectCases(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        // The failing line is the same for every row, so the trace is what names the key. It lives
        // inside the loop body and is dropped before the next row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(pcKeyWord(c.key, c.modifiers)), describe(c.word));
    }
}

// The scan belongs to the key and the character to the key with Shift: A gives 97 or 65, with scan
// 30 both times. Shift makes no difference to Enter.
TEST(PcKeyboard, MainKeysGiveTheirCharacterAndScan) {
    expectCases({
        {"a", PcKey::a, plain, KeyWord{97, 30}},
        {"Shift+A", PcKey::a, shift, KeyWord{65, 30}},
        {"m", PcKey::m, plain, KeyWord{'m', 50}},
        {"Shift+M", PcKey::m, shift, KeyWord{'M', 50}},
        {"q", PcKey::q, plain, KeyWord{'q', 16}},
        {"z", PcKey::z, plain, KeyWord{'z', 44}},
        {"1", PcKey::digit1, plain, KeyWord{'1', 2}},
        {"0", PcKey::digit0, plain, KeyWord{'0', 11}},
        {"Shift+2", PcKey::digit2, shift, KeyWord{'@', 3}},
        {"-", PcKey::minus, plain, KeyWord{'-', 12}},
        {"=", PcKey::equals, plain, KeyWord{'=', 13}},
        {"Shift+= is +", PcKey::equals, shift, KeyWord{'+', 13}},
        {"`", PcKey::backquote, plain, KeyWord{'`', 41}},
        {"Shift+'", PcKey::apostrophe, shift, KeyWord{'"', 40}},
        {"\\", PcKey::backslash, plain, KeyWord{'\\', 43}},
        {"/", PcKey::slash, plain, KeyWord{'/', 53}},
        {"Space", PcKey::space, plain, KeyWord{32, 57}},
        {"Enter", PcKey::enter, plain, KeyWord{13, 28}},
        {"Shift+Enter", PcKey::enter, shift, KeyWord{13, 28}},
        {"Escape", PcKey::escape, plain, KeyWord{27, 1}},
        {"Backspace", PcKey::backspace, plain, KeyWord{8, 14}},
        {"Tab", PcKey::tab, plain, KeyWord{9, 15}},
    });
}

// For letters and a few signs, the code is the low five bits of the character: 'c' is 99, which
// leaves 3, and '[' is 91, which leaves 27. Digit 6 and minus follow their shifted signs, '^' (94)
// giving 30 and '_' (95) giving 31. Ctrl+2 has character 0, yet its scan of 3 keeps it from being
// the zero word. Enter, Backspace and Tab have values of their own, and keys without a control
// code give nothing.
TEST(PcKeyboard, CtrlCombinationsGiveControlCodes) {
    expectCases({
        {"Ctrl+A", PcKey::a, ctrl, KeyWord{1, 30}},
        {"Ctrl+C", PcKey::c, ctrl, KeyWord{3, 46}},
        {"Ctrl+Z", PcKey::z, ctrl, KeyWord{26, 44}},
        {"Ctrl+2", PcKey::digit2, ctrl, KeyWord{0, 3}},
        {"Ctrl+6", PcKey::digit6, ctrl, KeyWord{30, 7}},
        {"Ctrl+-", PcKey::minus, ctrl, KeyWord{31, 12}},
        {"Ctrl+[", PcKey::leftBracket, ctrl, KeyWord{27, 26}},
        {"Ctrl+]", PcKey::rightBracket, ctrl, KeyWord{29, 27}},
        {"Ctrl+\\", PcKey::backslash, ctrl, KeyWord{28, 43}},
        {"Ctrl+Enter", PcKey::enter, ctrl, KeyWord{10, 28}},
        {"Ctrl+Backspace", PcKey::backspace, ctrl, KeyWord{127, 14}},
        {"Ctrl+Escape", PcKey::escape, ctrl, KeyWord{27, 1}},
        {"Ctrl+Space", PcKey::space, ctrl, KeyWord{32, 57}},
        {"Ctrl+Tab", PcKey::tab, ctrl, KeyWord{0, 148}},
        {"Ctrl+Print Screen", PcKey::printScreen, ctrl, KeyWord{0, 114}},
        {"Ctrl+1", PcKey::digit1, ctrl, std::nullopt},
        {"Ctrl+=", PcKey::equals, ctrl, std::nullopt},
        {"Ctrl+;", PcKey::semicolon, ctrl, std::nullopt},
    });
}

// With character 0, only the scan tells the keys apart. Letters and most signs keep their usual
// scan, but the row from 1 to = moves up by 118: digit 1 goes from 2 to 120, and = from 13 to 131.
// Tab has its own scan, and Space is the exception that still gives its character.
TEST(PcKeyboard, AltCombinationsGiveCharacterZero) {
    expectCases({
        {"Alt+X", PcKey::x, alt, KeyWord{0, 45}},
        {"Alt+Q", PcKey::q, alt, KeyWord{0, 16}},
        {"Alt+M", PcKey::m, alt, KeyWord{0, 50}},
        {"Alt+1", PcKey::digit1, alt, KeyWord{0, 120}},
        {"Alt+9", PcKey::digit9, alt, KeyWord{0, 128}},
        {"Alt+0", PcKey::digit0, alt, KeyWord{0, 129}},
        {"Alt+-", PcKey::minus, alt, KeyWord{0, 130}},
        {"Alt+=", PcKey::equals, alt, KeyWord{0, 131}},
        {"Alt+Tab", PcKey::tab, alt, KeyWord{0, 165}},
        {"Alt+Escape", PcKey::escape, alt, KeyWord{0, 1}},
        {"Alt+Backspace", PcKey::backspace, alt, KeyWord{0, 14}},
        {"Alt+Enter", PcKey::enter, alt, KeyWord{0, 28}},
        {"Alt+[", PcKey::leftBracket, alt, KeyWord{0, 26}},
        {"Alt+;", PcKey::semicolon, alt, KeyWord{0, 39}},
        {"Alt+,", PcKey::comma, alt, KeyWord{0, 51}},
        {"Alt+/", PcKey::slash, alt, KeyWord{0, 53}},
        {"Alt+`", PcKey::backquote, alt, KeyWord{0, 41}},
        {"Alt+Space", PcKey::space, alt, KeyWord{32, 57}},
    });
}

// F1 to F10 run in blocks of ten scans: plain from 59, Shift from 84, Ctrl from 94, Alt from 104,
// so Ctrl+F10 is 94 + 9 = 103. F11 and F12 lie outside these blocks, in pairs from 133: each step
// from plain to Shift, Ctrl and Alt adds 2.
TEST(PcKeyboard, FunctionKeysHaveAScanPerModifier) {
    expectCases({
        {"F1", PcKey::f1, plain, KeyWord{0, 59}},
        {"F10", PcKey::f10, plain, KeyWord{0, 68}},
        {"Shift+F1", PcKey::f1, shift, KeyWord{0, 84}},
        {"Shift+F10", PcKey::f10, shift, KeyWord{0, 93}},
        {"Ctrl+F1", PcKey::f1, ctrl, KeyWord{0, 94}},
        {"Ctrl+F10", PcKey::f10, ctrl, KeyWord{0, 103}},
        {"Alt+F1", PcKey::f1, alt, KeyWord{0, 104}},
        {"Alt+F10", PcKey::f10, alt, KeyWord{0, 113}},
        {"F11", PcKey::f11, plain, KeyWord{0, 133}},
        {"F12", PcKey::f12, plain, KeyWord{0, 134}},
        {"Shift+F11", PcKey::f11, shift, KeyWord{0, 135}},
        {"Shift+F12", PcKey::f12, shift, KeyWord{0, 136}},
        {"Ctrl+F11", PcKey::f11, ctrl, KeyWord{0, 137}},
        {"Ctrl+F12", PcKey::f12, ctrl, KeyWord{0, 138}},
        {"Alt+F11", PcKey::f11, alt, KeyWord{0, 139}},
        {"Alt+F12", PcKey::f12, alt, KeyWord{0, 140}},
    });
}

// Character 224 sets these keys apart from the keypad keys that share their scans. It stays with
// Shift and Ctrl, but Alt changes it to 0 and adds 80 to the plain scan: Home goes from 71 to 151,
// Delete from 83 to 163. The Ctrl scans follow no such sum, so each one is listed.
TEST(PcKeyboard, CursorBlockGives224WithTheKeypadScans) {
    expectCases({
        {"Up", PcKey::up, plain, KeyWord{224, 72}},
        {"Down", PcKey::down, plain, KeyWord{224, 80}},
        {"Left", PcKey::left, plain, KeyWord{224, 75}},
        {"Right", PcKey::right, plain, KeyWord{224, 77}},
        {"Home", PcKey::home, plain, KeyWord{224, 71}},
        {"End", PcKey::end, plain, KeyWord{224, 79}},
        {"Page Up", PcKey::pageUp, plain, KeyWord{224, 73}},
        {"Page Down", PcKey::pageDown, plain, KeyWord{224, 81}},
        {"Insert", PcKey::insert, plain, KeyWord{224, 82}},
        {"Delete", PcKey::del, plain, KeyWord{224, 83}},
        {"Shift+Up", PcKey::up, shift, KeyWord{224, 72}},
        {"Ctrl+Left", PcKey::left, ctrl, KeyWord{224, 115}},
        {"Ctrl+Right", PcKey::right, ctrl, KeyWord{224, 116}},
        {"Ctrl+End", PcKey::end, ctrl, KeyWord{224, 117}},
        {"Ctrl+Page Down", PcKey::pageDown, ctrl, KeyWord{224, 118}},
        {"Ctrl+Home", PcKey::home, ctrl, KeyWord{224, 119}},
        {"Ctrl+Page Up", PcKey::pageUp, ctrl, KeyWord{224, 132}},
        {"Ctrl+Up", PcKey::up, ctrl, KeyWord{224, 141}},
        {"Ctrl+Down", PcKey::down, ctrl, KeyWord{224, 145}},
        {"Ctrl+Insert", PcKey::insert, ctrl, KeyWord{224, 146}},
        {"Ctrl+Delete", PcKey::del, ctrl, KeyWord{224, 147}},
        {"Alt+Home", PcKey::home, alt, KeyWord{0, 151}},
        {"Alt+Up", PcKey::up, alt, KeyWord{0, 152}},
        {"Alt+Page Up", PcKey::pageUp, alt, KeyWord{0, 153}},
        {"Alt+Left", PcKey::left, alt, KeyWord{0, 155}},
        {"Alt+Right", PcKey::right, alt, KeyWord{0, 157}},
        {"Alt+End", PcKey::end, alt, KeyWord{0, 159}},
        {"Alt+Down", PcKey::down, alt, KeyWord{0, 160}},
        {"Alt+Page Down", PcKey::pageDown, alt, KeyWord{0, 161}},
        {"Alt+Insert", PcKey::insert, alt, KeyWord{0, 162}},
        {"Alt+Delete", PcKey::del, alt, KeyWord{0, 163}},
    });
}

// Keypad Up and the cursor block's Up both have scan 72, and only the character, 0 against 224,
// separates them. Shift keeps the scan and puts the digit in the character. For keypad / and Enter
// the 224 is in the scan instead, which tells them from the main keys with the same character;
// with Alt, and for / also with Ctrl, they get character 0 and a scan of their own.
TEST(PcKeyboard, KeypadWithNumLockOffGivesCharacterZeroAndShiftTheDigits) {
    expectCases({
        {"keypad Home", PcKey::kpHome, plain, KeyWord{0, 71}},
        {"keypad Up", PcKey::kpUp, plain, KeyWord{0, 72}},
        {"keypad Page Up", PcKey::kpPageUp, plain, KeyWord{0, 73}},
        {"keypad Left", PcKey::kpLeft, plain, KeyWord{0, 75}},
        {"keypad centre", PcKey::kpCentre, plain, KeyWord{0, 76}},
        {"keypad Right", PcKey::kpRight, plain, KeyWord{0, 77}},
        {"keypad End", PcKey::kpEnd, plain, KeyWord{0, 79}},
        {"keypad Down", PcKey::kpDown, plain, KeyWord{0, 80}},
        {"keypad Page Down", PcKey::kpPageDown, plain, KeyWord{0, 81}},
        {"keypad Insert", PcKey::kpInsert, plain, KeyWord{0, 82}},
        {"keypad Delete", PcKey::kpDelete, plain, KeyWord{0, 83}},
        {"Shift+keypad 7", PcKey::kpHome, shift, KeyWord{'7', 71}},
        {"Shift+keypad 5", PcKey::kpCentre, shift, KeyWord{'5', 76}},
        {"Shift+keypad 0", PcKey::kpInsert, shift, KeyWord{'0', 82}},
        {"Shift+keypad .", PcKey::kpDelete, shift, KeyWord{'.', 83}},
        {"Ctrl+keypad Up", PcKey::kpUp, ctrl, KeyWord{0, 141}},
        {"Ctrl+keypad centre", PcKey::kpCentre, ctrl, KeyWord{0, 143}},
        {"Ctrl+keypad Home", PcKey::kpHome, ctrl, KeyWord{0, 119}},
        {"Alt+keypad Home builds a code by number", PcKey::kpHome, alt, std::nullopt},
        {"keypad /", PcKey::kpDivide, plain, KeyWord{'/', 224}},
        {"keypad Enter", PcKey::kpEnter, plain, KeyWord{13, 224}},
        {"Ctrl+keypad Enter", PcKey::kpEnter, ctrl, KeyWord{10, 224}},
        {"Alt+keypad Enter", PcKey::kpEnter, alt, KeyWord{0, 166}},
        {"Ctrl+keypad /", PcKey::kpDivide, ctrl, KeyWord{0, 149}},
        {"Alt+keypad /", PcKey::kpDivide, alt, KeyWord{0, 164}},
        {"keypad *", PcKey::kpMultiply, plain, KeyWord{'*', 55}},
        {"keypad -", PcKey::kpMinus, plain, KeyWord{'-', 74}},
        {"keypad +", PcKey::kpPlus, plain, KeyWord{'+', 78}},
        {"Ctrl+keypad -", PcKey::kpMinus, ctrl, KeyWord{0, 142}},
        {"Ctrl+keypad +", PcKey::kpPlus, ctrl, KeyWord{0, 144}},
        {"Ctrl+keypad *", PcKey::kpMultiply, ctrl, KeyWord{0, 150}},
        {"Alt+keypad -", PcKey::kpMinus, alt, KeyWord{0, 74}},
        {"Alt+keypad +", PcKey::kpPlus, alt, KeyWord{0, 78}},
    });
}

// These presses must give no word, not the zero word. Print Screen is silent here but does give a
// word with Ctrl alone, and Delete gives one with Ctrl or Alt alone, so the result depends on the
// exact combination.
TEST(PcKeyboard, KeysThatNeverReachTheBuffer) {
    // Ctrl+Alt+Delete is an exception to Alt winning over Ctrl: by that rule it would give the
    // Alt+Delete word, scan 163.
    const Modifiers ctrlAlt{false, true, true};
    expectCases({
        {"Print Screen", PcKey::printScreen, plain, std::nullopt},
        {"Shift+Print Screen", PcKey::printScreen, shift, std::nullopt},
        {"Alt+Print Screen (SysReq)", PcKey::printScreen, alt, std::nullopt},
        {"Scroll Lock", PcKey::scrollLock, plain, std::nullopt},
        {"Pause", PcKey::pause, plain, std::nullopt},
        {"Ctrl+Pause", PcKey::pause, ctrl, std::nullopt},
        {"Ctrl+Scroll Lock", PcKey::scrollLock, ctrl, std::nullopt},
        {"Ctrl+Alt+Scroll Lock", PcKey::scrollLock, ctrlAlt, std::nullopt},
        {"Ctrl+Alt+Delete", PcKey::del, ctrlAlt, std::nullopt},
        {"Ctrl+Alt+keypad Delete", PcKey::kpDelete, ctrlAlt, std::nullopt},
    });
}

// Only the strongest modifier counts. Ctrl+Alt+X gives the Alt word {0, 45} and not control code
// 24, and Ctrl+Shift+A gives code 1 just as Ctrl+A does.
TEST(PcKeyboard, AltWinsOverCtrlAndCtrlOverShift) {
    expectCases({
        {"Ctrl+Shift+A", PcKey::a, Modifiers{true, true, false}, KeyWord{1, 30}},
        {"Ctrl+Shift+Tab", PcKey::tab, Modifiers{true, true, false}, KeyWord{0, 148}},
        {"Alt+Shift+A", PcKey::a, Modifiers{true, false, true}, KeyWord{0, 30}},
        {"Ctrl+Alt+X", PcKey::x, Modifiers{false, true, true}, KeyWord{0, 45}},
        {"Ctrl+Alt+Shift+F1", PcKey::f1, Modifiers{true, true, true}, KeyWord{0, 104}},
    });
}

// The break is reported apart from the key words: pcKeyWord gives nothing for Ctrl+Pause, so a
// caller must ask isBreakCombination to notice it. Shift doesn't matter, Alt cancels the break,
// and Ctrl+C is an ordinary word, {3, 46}.
TEST(PcKeyboard, CtrlWithPauseOrScrollLockIsTheBreakWithoutAlt) {
    struct BreakCase {
        const char* name;
        PcKey key;
        Modifiers modifiers;
        bool isBreak;
    };
    const BreakCase cases[] = {
        {"Ctrl+Pause", PcKey::pause, ctrl, true},
        {"Ctrl+Scroll Lock", PcKey::scrollLock, ctrl, true},
        {"Ctrl+Shift+Pause", PcKey::pause, Modifiers{true, true, false}, true},
        {"Ctrl+Alt+Pause", PcKey::pause, Modifiers{false, true, true}, false},
        {"Ctrl+Alt+Scroll Lock", PcKey::scrollLock, Modifiers{false, true, true}, false},
        {"Pause", PcKey::pause, plain, false},
        {"Scroll Lock", PcKey::scrollLock, plain, false},
        {"Ctrl+C", PcKey::c, ctrl, false},
        {"Ctrl+Print Screen", PcKey::printScreen, ctrl, false},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isBreakCombination(c.key, c.modifiers), c.isBreak);
    }
}

// Every key with every combination gives a word or nothing; none gives
// the zero word, which a PC stores only for Ctrl+Break.
TEST(PcKeyboard, EveryKeyAndCombinationGivesAWordOrNothing) {
    // Counts the words found, because the check inside the loop says nothing about presses that
    // give none.
    int words = 0;
    // The loop ends at kpEnter, so an enumerator placed after it would go untested until this
    // bound is moved.
    for (int key = 0; key <= static_cast<int>(PcKey::kpEnter); ++key) {
        for (int bits = 0; bits < 8; ++bits) {
            // Bits 0, 1 and 2 stand for Shift, Ctrl and Alt, so the eight values cover every
            // combination: 5 is Shift with Alt.
            const Modifiers modifiers{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
            const std::optional<KeyWord> word = pcKeyWord(static_cast<PcKey>(key), modifiers);
            if (word) {
                ++words;
                EXPECT_FALSE(word->character == 0 && word->scan == 0) << "key " << key;
            }
        }
    }
    // Without this, a table that gave nothing for every key would pass. At eight combinations a
    // key, more than 500 words needs at least 63 keys.
    EXPECT_GT(words, 500);
    // A key number outside the table must give no word. It is asked with Ctrl below, since without
    // Ctrl the answer would be no for the break keys too.
    EXPECT_FALSE(pcKeyWord(static_cast<PcKey>(200), plain).has_value());
    EXPECT_FALSE(isBreakCombination(static_cast<PcKey>(200), ctrl));
}

// This goes the other way, from a character to a word, where several keys could give the same
// character. 13, 8, 9 and 27 get Enter, Backspace, Tab and Escape, not a Ctrl letter, while 10
// gets scan 36 and not the 28 of Ctrl+Enter. '*' gets the digit row's scan 9, not the keypad's 55.
// Codes from 128 up have no key here and get scan 0.
TEST(PcKeyboard, TypedCharactersGetTheirUsLayoutKey) {
    struct CharCase {
        // An int, so that the trace prints the code as a number; an 8-bit type would print as a
        // raw character.
        int character;
        KeyWord word;
    };
    const CharCase cases[] = {
        {'a', {'a', 30}}, {'A', {'A', 30}}, {'m', {'m', 50}}, {'M', {'M', 50}}, {'z', {'z', 44}},
        {'1', {'1', 2}},  {'5', {'5', 6}},  {'0', {'0', 11}}, {'!', {'!', 2}},  {'@', {'@', 3}},
        {'-', {'-', 12}}, {'_', {'_', 12}}, {'=', {'=', 13}}, {'+', {'+', 13}}, {'*', {'*', 9}},
        {'/', {'/', 53}}, {'.', {'.', 52}}, {',', {',', 51}}, {'~', {'~', 41}}, {'"', {'"', 40}},
        {'#', {'#', 4}},  {'{', {'{', 26}}, {'|', {'|', 43}}, {' ', {' ', 57}}, {13, {13, 28}},
        {8, {8, 14}},     {9, {9, 15}},     {27, {27, 1}},    {1, {1, 30}},     {3, {3, 46}},
        {10, {10, 36}},   {26, {26, 44}},   {28, {28, 43}},   {29, {29, 27}},   {30, {30, 7}},
        {31, {31, 12}},   {127, {127, 14}}, {128, {128, 0}},  {224, {224, 0}},  {240, {240, 0}},
        {253, {253, 0}},  {255, {255, 0}},
    };
    for (const CharCase& c : cases) {
        SCOPED_TRACE(c.character);
        EXPECT_EQ(describe(characterKeyWord(static_cast<std::uint8_t>(c.character))),
                  describe(c.word));
    }
}

// A typed character reaches the program as itself, whatever key it came
// from; only the codes that the keyboard never gives are lost.
TEST(PcKeyboard, EveryTypedCharacterButTheRefusedOnesReachesTheProgram) {
    // The counter is an int because an 8-bit one would wrap before 256 and never end the loop.
    // Code 0 is left out, as character 0 marks the keys known by their scan.
    for (int code = 1; code < 256; ++code) {
        SCOPED_TRACE(code);
        const auto key =
            console::translateKeyWord(characterKeyWord(static_cast<std::uint8_t>(code)), true);
        // characterKeyWord does give words for these three, {224, 0}, {240, 0} and {253, 0}, as
        // the test above checks, so it is translateKeyWord that drops them. 224 is also the
        // character that marks the cursor block.
        if (code == 224 || code == 240 || code == 253) {
            EXPECT_FALSE(key.has_value());
        } else {
            // An ASSERT, since the next lines read through the optional. It ends the whole test at
            // the first code that is lost, so later codes are not reported.
            ASSERT_TRUE(key.has_value());
            // Control codes such as 8, 13 and 27 must arrive as characters as well, not as some
            // other kind of key.
            EXPECT_EQ(key->kind, console::KeyCode::Kind::character);
            EXPECT_EQ(key->value, code);
        }
    }
}

}  // namespace
