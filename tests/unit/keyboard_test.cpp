// Keyboard polling: which BIOS key words the program sees, as what, and
// which it never sees; and how pollKey hands keys out one at a time.
#include "console/keyboard/keyboard.h"

#include "support/queue_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <set>
#include <string>

namespace {

using console::Keyboard;
using console::KeyCode;
using console::KeyText;
using console::translateKeyWord;
using host::KeyWord;

using testing_support::QueueHost;

// Gives a key without a character in the form pollKey returns it, which is two characters: a zero,
// then the scan code. Scan 59 becomes a zero and a semicolon, and 'H' below is simply scan 72.
KeyText extendedText(std::uint8_t scan) {
    return KeyText::extended(scan);
}

// The scan codes of the keys without a character that reach the program,
// row by row as the key table lists them.
std::set<int> programScans() {
    // This set stands apart from the program's own table, so a scan added to or dropped from the
    // program must be changed here as well, or the sweep below fails at exactly that scan.
    std::set<int> scans{72,  80,  75,  77,             // Up, Down, Left, Right
                        71,  79,  73,  81,  82,  83,   // Home, End, PgUp, PgDn, Ins, Del
                        133, 134,                      // F11, F12
                        115, 116, 117, 118, 119, 132,  // Ctrl+Left ... Ctrl+Page Up
                        114,                           // Ctrl+Print Screen
                        16,  17,  18,  19,  20,  21,  22, 23, 24, 25,  // Alt+Q ... Alt+P
                        30,  31,  32,  33,  34,  35,  36, 37, 38,      // Alt+A ... Alt+L
                        44,  45,  46,  47,  48,  49,  50,              // Alt+Z ... Alt+M
                        15,                                            // Shift+Tab
                        3};                                            // Ctrl+2
    for (int scan = 59; scan <= 68; ++scan) {                          // F1 to F10
        scans.insert(scan);
    }
    // Three runs of ten without a gap: 84 to 93 with Shift, 94 to 103 with Ctrl, 104 to 113 with
    // Alt.
    for (int scan = 84; scan <= 113; ++scan) {  // Shift, Ctrl, Alt + F1 to F10
        scans.insert(scan);
    }
    for (int scan = 135; scan <= 140; ++scan) {  // Shift, Ctrl, Alt + F11, F12
        scans.insert(scan);
    }
    // Twelve scans in a row. The next one, 132, is Ctrl+Page Up and is already in the list above.
    for (int scan = 120; scan <= 131; ++scan) {  // Alt+1 ... Alt+0, Alt+-, Alt+=
        scans.insert(scan);
    }
    return scans;
}

// Sweeps 3 times 255 key words and demands a match in both directions: a listed scan must come
// through and an unlisted one must give no key.
TEST(KeyTranslation, ExtendedKeysPassExactlyTheScansOfTheKeyTable) {
    const std::set<int> expected = programScans();
    for (const std::uint8_t lead : {std::uint8_t{0}, std::uint8_t{224}, std::uint8_t{240}}) {
        // The counter is an int because an eight-bit one would wrap from 255 to 0 and never end
        // the loop. Scan 0 is left out since it follows other rules: a zero word is the break
        // word, while 224 or 240 with scan 0 is discarded.
        for (int scan = 1; scan < 256; ++scan) {
            SCOPED_TRACE("character " + std::to_string(lead) + " scan " + std::to_string(scan));
            const auto key = translateKeyWord({lead, static_cast<std::uint8_t>(scan)}, true);
            if (expected.contains(scan)) {
                // Stops the test here, because the next check dereferences the optional.
                ASSERT_TRUE(key.has_value());
                // The lead character leaves no trace in the result, so {224, 72} and {0, 72} both
                // become extended 72.
                EXPECT_EQ(*key,
                          (KeyCode{KeyCode::Kind::extended, static_cast<std::uint8_t>(scan)}));
            } else {
                EXPECT_FALSE(key.has_value());
            }
        }
    }
}

// The break word does not depend on the extended keyboard flag. Only the kind is compared, so the
// test sets no rule for the code that goes with it.
TEST(KeyTranslation, ZeroWordIsTheBreakWord) {
    for (const bool extended : {true, false}) {
        const auto key = translateKeyWord({0, 0}, extended);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->kind, KeyCode::Kind::breakWord);
    }
}

TEST(KeyTranslation, CharactersPassWithTheirCode) {
    struct Case {
        KeyWord word;
        std::uint8_t code;
    };
    // The character decides and the scan is ignored: 13 is Enter with scan 28 as well as 224. {9,
    // 15} is therefore the character Tab, although scan 15 after a zero character is Shift+Tab.
    const Case cases[] = {
        {{97, 30}, 97},    // a
        {{65, 30}, 65},    // Shift+A
        {{13, 28}, 13},    // Enter
        {{13, 224}, 13},   // keypad Enter
        {{27, 1}, 27},     // Escape
        {{8, 14}, 8},      // Backspace
        {{9, 15}, 9},      // Tab
        {{3, 46}, 3},      // Ctrl+C
        {{10, 28}, 10},    // Ctrl+Enter
        {{127, 14}, 127},  // Ctrl+Backspace
        {{32, 57}, 32},    // Space
        {{128, 0}, 128},  {{254, 0}, 254}, {{255, 0}, 255}, {{1, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.word.character) + "," + std::to_string(c.word.scan));
        // An empty optional compares unequal to any key code, so a wrongly discarded key shows up
        // as a plain failure and needs no check beforehand.
        EXPECT_EQ(translateKeyWord(c.word, true), (KeyCode{KeyCode::Kind::character, c.code}));
    }
}

TEST(KeyTranslation, DiscardsKeysTheProgramNeverSees) {
    struct Case {
        const char* name;
        KeyWord word;
    };
    // Three reasons to discard appear here: a scan outside the key table after 0 or 224, character
    // 253 whatever its scan, and 224 or 240 with scan 0, which the sweep over scans does not
    // reach.
    const Case cases[] = {
        {"Ctrl+Up", {224, 141}},
        {"Ctrl+Down", {224, 145}},
        {"Ctrl+Insert", {224, 146}},
        {"Ctrl+Delete", {224, 147}},
        {"Ctrl+Tab", {0, 148}},
        {"Alt+Home", {0, 151}},
        {"Alt+Up", {0, 152}},
        {"Alt+Tab", {0, 165}},
        {"keypad centre", {0, 76}},
        {"Ctrl+keypad centre", {0, 143}},
        {"Alt+Escape", {0, 1}},
        {"Alt+Backspace", {0, 14}},
        {"Alt+Enter", {0, 28}},
        {"Alt+[", {0, 26}},
        {"Alt+;", {0, 39}},
        {"Alt+`", {0, 41}},
        {"Alt+keypad -", {0, 74}},
        {"Alt+keypad +", {0, 78}},
        {"Alt+keypad *", {0, 55}},
        {"Alt+keypad /", {0, 164}},
        {"Alt+keypad Enter", {0, 166}},
        {"character 253", {253, 0}},
        {"character 253 with a scan", {253, 30}},
        {"character 224 typed", {224, 0}},
        {"character 240 typed", {240, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(translateKeyWord(c.word, true).has_value());
    }
}

// Without the flag, 224 and 240 no longer announce a scan code, so {240, 72} is character 240 and
// not Up. A zero character still announces one, and 253 is still discarded.
TEST(KeyTranslation, WithoutExtendedKeyboard224And240AreCharacters) {
    EXPECT_EQ(translateKeyWord({224, 0}, false), (KeyCode{KeyCode::Kind::character, 224}));
    EXPECT_EQ(translateKeyWord({240, 72}, false), (KeyCode{KeyCode::Kind::character, 240}));
    EXPECT_EQ(translateKeyWord({0, 72}, false), (KeyCode{KeyCode::Kind::extended, 72}));
    EXPECT_FALSE(translateKeyWord({253, 0}, false).has_value());
}

TEST(Keyboard, PollGivesTheTextOfEachKey) {
    struct Case {
        const char* name;
        KeyWord word;
        KeyText text;
    };
    const Case cases[] = {
        {"a", {97, 30}, KeyText::character('a')},
        {"Shift+A", {65, 30}, KeyText::character('A')},
        {"Enter", {13, 28}, KeyText::character(13)},
        {"Escape", {27, 1}, KeyText::character(27)},
        {"Ctrl+C", {3, 46}, KeyText::character(3)},
        {"Up", {224, 72}, extendedText('H')},
        {"keypad Up", {0, 72}, extendedText('H')},
        {"Down", {224, 80}, extendedText('P')},
        {"Left", {224, 75}, extendedText('K')},
        {"Right", {224, 77}, extendedText('M')},
        {"F1", {0, 59}, extendedText(';')},
        {"Alt+X", {0, 45}, extendedText(45)},
        {"Ctrl+Print Screen", {0, 114}, extendedText(114)},
        {"Shift+Tab", {0, 15}, extendedText(15)},
        {"Ctrl+2", {0, 3}, extendedText(3)},
        {"Alt+F12", {0, 140}, extendedText(140)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own queue and keyboard, so a key held back by one case cannot turn up
        // in the next.
        QueueHost host{c.word};
        Keyboard keyboard(host);
        const KeyText text = keyboard.pollKey();
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(host.waiting(), 0u);
        // A second poll must find nothing, which shows that a key is handed out once and not kept.
        EXPECT_TRUE(keyboard.pollKey().empty());
    }
}

TEST(Keyboard, EnterIsTheSingleCharacter13AndF1IsZeroThenSemicolon) {
    QueueHost host{{13, 28}, {0, 59}};
    Keyboard keyboard(host);
    EXPECT_EQ(keyboard.pollKey(), std::string_view("\r"));
    // The length must be given, since a view built from the bare literal would end at the leading
    // zero and be empty.
    EXPECT_EQ(keyboard.pollKey(), std::string_view("\0;", 2));
}

TEST(Keyboard, WithNoKeyWaitingEveryPollIsEmpty) {
    QueueHost host{};
    Keyboard keyboard(host);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(keyboard.pollKey().empty());
    }
    // Polling has to ask whether a key waits before it takes one; here it must not take at all.
    EXPECT_EQ(host.taken, 0);
}

TEST(Keyboard, DiscardedKeyGivesAnEmptyPollThenTheNextKey) {
    const KeyWord discarded[] = {{224, 141}, {0, 76}, {253, 0}, {224, 0}, {240, 0}, {0, 1}};
    for (const KeyWord word : discarded) {
        SCOPED_TRACE(std::to_string(word.character) + "," + std::to_string(word.scan));
        QueueHost host{word, {97, 30}};
        Keyboard keyboard(host);
        EXPECT_TRUE(keyboard.pollKey().empty());
        // The poll ends after the one discarded word instead of going on to the "a" behind it. A
        // caller therefore cannot read an empty poll as an empty queue.
        EXPECT_EQ(host.taken, 1);
        EXPECT_EQ(keyboard.pollKey(), std::string_view("a"));
    }
}

TEST(Keyboard, ZeroWordIsDroppedAndThePollGoesOn) {
    QueueHost host{{0, 0}, {0, 0}, {0, 72}};
    Keyboard keyboard(host);
    // Unlike a discarded key, a zero word does not use up the poll: both are skipped in this
    // single call, and it returns the Up key behind them.
    EXPECT_EQ(keyboard.pollKey(), extendedText(72));

    QueueHost alone{{0, 0}};
    Keyboard lonely(alone);
    // With nothing behind the zero word the poll still removes it and then returns empty.
    EXPECT_TRUE(lonely.pollKey().empty());
    EXPECT_EQ(alone.waiting(), 0u);
}

TEST(Keyboard, KeyWaitingHoldsTheKeyUntilItIsRead) {
    QueueHost host{{98, 48}, {99, 46}};
    Keyboard keyboard(host);
    EXPECT_TRUE(keyboard.keyWaiting());
    EXPECT_TRUE(keyboard.keyWaiting());
    // The first call took the word from the host to examine it and the second answered from the
    // held key, so one word is gone after two calls.
    EXPECT_EQ(host.taken, 1);
    // The held key comes out ahead of the queue; otherwise "c" would overtake "b".
    EXPECT_EQ(keyboard.readKey(), (KeyCode{KeyCode::Kind::character, 'b'}));
    EXPECT_EQ(keyboard.pollKey(), std::string_view("c"));
    EXPECT_FALSE(keyboard.keyWaiting());
    EXPECT_FALSE(keyboard.readKey().has_value());
}

TEST(Keyboard, KeyWaitingConsumesADiscardedKeyAndSaysNo) {
    QueueHost host{{224, 141}, {0, 59}};
    Keyboard keyboard(host);
    // The answer covers only the word just examined: it is no even though F1 is still queued, and
    // a further call finds it.
    EXPECT_FALSE(keyboard.keyWaiting());
    EXPECT_EQ(host.waiting(), 1u);
    EXPECT_TRUE(keyboard.keyWaiting());
    EXPECT_EQ(keyboard.readKey(), (KeyCode{KeyCode::Kind::extended, 59}));
}

// readKey passes on the zero word that pollKey skips, so the two must not be swapped where a break
// matters.
TEST(Keyboard, ReadKeyGivesTheBreakWordToTheLineEditor) {
    QueueHost host{{0, 0}};
    Keyboard keyboard(host);
    const auto key = keyboard.readKey();
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->kind, KeyCode::Kind::breakWord);
}

TEST(Keyboard, DiscardWaitingDropsTheHeldKeyAndTheQueue) {
    QueueHost host{{97, 30}, {98, 48}, {0, 59}};
    Keyboard keyboard(host);
    // This call moves the first key out of the queue into the keyboard, so there are two places to
    // clear. Emptying the host alone would leave the "a" to be read later.
    ASSERT_TRUE(keyboard.keyWaiting());
    keyboard.discardWaiting();
    EXPECT_EQ(host.waiting(), 0u);
    EXPECT_FALSE(keyboard.keyWaiting());
    EXPECT_TRUE(keyboard.pollKey().empty());
}

}  // namespace
