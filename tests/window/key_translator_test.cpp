// The rules by which the window host turns desktop key presses and text into
// PC key words. Each test feeds the events a desktop reports for one key and
// checks what the program would poll, as the numbers of its KeyText ("0,72"
// for Up), with the values of the key tables.
#include "host/window/key_translator.h"
#include "console/keyboard/keyboard.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using host::KeyWord;
using host::Modifiers;
using host::PcKey;
using host::window::KeyCommand;
using host::window::KeyPress;
using host::window::KeyTranslator;

// Each test feeds KeyPress events, text and Alt releases to the translator, which puts its key
// words into queue; polled() then empties the queue through the console's own translation.
// Commands such as full screen come back as keyDown's return value instead, so tests check both
// ways out. The order of calls matters: text() follows the press it belongs to, and settle() says
// that no more text is coming for it.
class KeyTranslation : public ::testing::Test {
protected:
    KeyCommand press(PcKey key, Modifiers modifiers = {}, char32_t legend = 0) {
        KeyPress event;
        event.key = key;
        event.modifiers = modifiers;
        event.legend = legend;
        return translator.keyDown(event);
    }
    KeyCommand pressLegend(PcKey key, char32_t legend, Modifiers modifiers = {}) {
        return press(key, modifiers, legend);
    }
    // Alt is reported together with rightAltOnly, so the modifiers alone do not say whether this
    // is Alt or AltGr; the text that follows, or its absence, decides.
    KeyCommand pressRightAlt(PcKey key, char32_t legend) {
        KeyPress event;
        event.key = key;
        event.modifiers.alt = true;
        event.rightAltOnly = true;
        event.legend = legend;
        return translator.keyDown(event);
    }
    KeyCommand pressKeypad(PcKey key, bool numLock, Modifiers modifiers = {}) {
        KeyPress event;
        event.key = key;
        event.modifiers = modifiers;
        event.numLock = numLock;
        return translator.keyDown(event);
    }

    // What pollKey would hand out for the words queued so far.
    std::vector<std::string> polled() {
        // A press may still be waiting to see whether text follows, so it has to be settled before
        // the queue is read.
        translator.settle();
        std::vector<std::string> texts;
        for (const KeyWord word : queue) {
            const auto code = console::translateKeyWord(word, true);
            if (!code) {
                continue;  // discarded, as a PC program never sees it
            }
            if (code->kind == console::KeyCode::Kind::character) {
                texts.push_back(std::to_string(code->value));
            } else {
                texts.push_back("0," + std::to_string(code->value));
            }
        }
        // Emptying the queue makes each call report only the words since the last one, which tests
        // that poll twice rely on.
        queue.clear();
        return texts;
    }

    using Texts = std::vector<std::string>;
    // The order is shift, ctrl, alt, so Modifiers{false, true, true} in a test below means
    // Ctrl+Alt.
    static constexpr Modifiers shift{true, false, false};
    static constexpr Modifiers ctrl{false, true, false};
    static constexpr Modifiers alt{false, false, true};

    // The queue must stay declared before the translator: members are initialised in declaration
    // order, and the translator is built on this queue.
    std::deque<KeyWord> queue;
    KeyTranslator translator{queue};
};

// The press and its text are two events for one key, so a word from each would show up here as a
// second entry.
TEST_F(KeyTranslation, PlainLetterSpeaksThroughItsTextOnce) {
    pressLegend(PcKey::a, U'a');
    translator.text("a");
    EXPECT_EQ(polled(), Texts{"97"});
}

TEST_F(KeyTranslation, TypedLetterKeepsTheScanByteOfItsKey) {
    pressLegend(PcKey::a, U'a', shift);
    translator.text("A");
    translator.settle();
    ASSERT_EQ(queue.size(), 1u);
    // A key word pairs the character with the scan byte: 65 is "A", and 30 is the scan code of the
    // A key.
    EXPECT_EQ(queue.front(), (KeyWord{65, 30}));
}

TEST_F(KeyTranslation, TheLayoutDecidesTheCharacterOfAPrintableKey) {
    // The key at the US "q" position types "a" on an AZERTY layout.
    pressLegend(PcKey::q, U'a');
    translator.text("a");
    EXPECT_EQ(polled(), Texts{"97"});
}

TEST_F(KeyTranslation, DeadKeyGivesNothingUntilItsCharacterIsComplete) {
    pressLegend(PcKey::apostrophe, 0);  // a dead acute: no text of its own
    // Settling here shows that a printable key without a legend queues nothing even when no text
    // follows.
    translator.settle();
    EXPECT_TRUE(polled().empty());
    pressLegend(PcKey::e, U'e');
    translator.text("\xC3\xA9");  // é
    EXPECT_EQ(polled(), Texts{"130"});
}

TEST_F(KeyTranslation, CharacterWithoutCodePage437CodeIsDropped) {
    // The literal is split because a \x escape takes in every hex digit after it, and "b" is one.
    translator.text(
        "a\xE2\x82\xAC"
        "b");  // a, the euro sign, b
    EXPECT_EQ(polled(), (Texts{"97", "98"}));
}

TEST_F(KeyTranslation, MalformedTextLosesOnlyTheBadBytes) {
    // FF can never occur in UTF-8, and C3 opens a two-byte character that the text's end cuts off.
    // Only the "x" between them, 120, survives.
    translator.text("\xFFx\xC3");
    EXPECT_EQ(polled(), Texts{"120"});
}

TEST_F(KeyTranslation, KeysWithoutCharactersGiveTheirTableWords) {
    press(PcKey::up);
    press(PcKey::down);
    press(PcKey::left);
    press(PcKey::right);
    press(PcKey::f1);
    press(PcKey::f10);
    press(PcKey::f11);
    press(PcKey::f12);
    press(PcKey::home);
    press(PcKey::del);
    EXPECT_EQ(polled(), (Texts{"0,72", "0,80", "0,75", "0,77", "0,59", "0,68", "0,133", "0,134",
                               "0,71", "0,83"}));
}

TEST_F(KeyTranslation, ControlKeysGiveTheirCharacterCodes) {
    press(PcKey::enter);
    press(PcKey::escape);
    press(PcKey::backspace);
    press(PcKey::tab);
    EXPECT_EQ(polled(), (Texts{"13", "27", "8", "9"}));
}

// Ctrl+PrintScreen is a program key, 0,114, while PrintScreen alone is a screenshot command and
// queues nothing.
TEST_F(KeyTranslation, ModifiedKeysWithoutCharactersGiveTheirTableWords) {
    press(PcKey::tab, shift);
    press(PcKey::left, ctrl);
    press(PcKey::f1, shift);
    press(PcKey::f12, alt);
    press(PcKey::digit2, ctrl, U'2');
    press(PcKey::printScreen, ctrl);
    EXPECT_EQ(polled(), (Texts{"0,15", "0,115", "0,84", "0,140", "0,3", "0,114"}));
}

TEST_F(KeyTranslation, CtrlLetterGivesItsControlCodeAndDropsTheDesktopsText) {
    pressLegend(PcKey::c, U'c', ctrl);
    // C is the third letter, so Ctrl+C is 3. The desktop's "c" must not add a 97 + 2 = 99 after
    // it.
    translator.text("c");
    EXPECT_EQ(polled(), Texts{"3"});
}

TEST_F(KeyTranslation, CtrlLetterFollowsTheLetterTheLayoutPrintsOnTheKey) {
    // AZERTY: the US "q" position carries the letter A.
    pressLegend(PcKey::q, U'a', ctrl);
    EXPECT_EQ(polled(), Texts{"1"});
}

TEST_F(KeyTranslation, AltLetterGivesZeroAndTheLettersScanCode) {
    pressLegend(PcKey::x, U'x', alt);
    translator.text("x");
    pressLegend(PcKey::q, U'q', alt);
    pressLegend(PcKey::m, U'm', alt);
    EXPECT_EQ(polled(), (Texts{"0,45", "0,16", "0,50"}));
}

// These are not the keys' plain scan codes but those plus 118: "1" has scan code 2 and gives 120,
// "=" has 13 and gives 131.
TEST_F(KeyTranslation, AltDigitsAndAltMinusGiveTheirScanCodes) {
    pressLegend(PcKey::digit1, U'1', alt);
    pressLegend(PcKey::digit0, U'0', alt);
    pressLegend(PcKey::minus, U'-', alt);
    pressLegend(PcKey::equals, U'=', alt);
    EXPECT_EQ(polled(), (Texts{"0,120", "0,129", "0,130", "0,131"}));
}

// The text differs from the legend "q", which marks the right Alt as AltGr: the "@" is typed, and
// no Alt+Q word (0,16) goes with it.
TEST_F(KeyTranslation, RightAltTypingAnotherCharacterIsAltGr) {
    pressRightAlt(PcKey::q, U'q');
    translator.text("@");
    EXPECT_EQ(polled(), Texts{"64"});
}

// Both ways to plain Alt are covered: no text at all before settle(), and text that only repeats
// the legend. Each gives X's scan code, 45.
TEST_F(KeyTranslation, RightAltWithoutACharacterOfItsOwnIsAlt) {
    pressRightAlt(PcKey::x, U'x');
    translator.settle();
    pressRightAlt(PcKey::x, U'x');
    translator.text("x");
    EXPECT_EQ(polled(), (Texts{"0,45", "0,45"}));
}

// The request is handed back by keyDown and not queued, so it does not wait behind keys typed
// ahead.
TEST_F(KeyTranslation, CtrlBreakIsTheBreakRequestAndNeverAKey) {
    EXPECT_EQ(press(PcKey::pause, ctrl), KeyCommand::breakRequest);
    EXPECT_EQ(press(PcKey::scrollLock, ctrl), KeyCommand::breakRequest);
    EXPECT_TRUE(polled().empty());
}

TEST_F(KeyTranslation, CtrlAltBreakIsSwallowedWithoutEffect) {
    EXPECT_EQ(press(PcKey::scrollLock, Modifiers{false, true, true}), KeyCommand::none);
    EXPECT_EQ(press(PcKey::pause), KeyCommand::none);
    EXPECT_TRUE(polled().empty());
}

TEST_F(KeyTranslation, AltEnterTogglesFullScreenAndReachesNothingElse) {
    EXPECT_EQ(press(PcKey::enter, alt), KeyCommand::toggleFullscreen);
    EXPECT_EQ(press(PcKey::kpEnter, alt), KeyCommand::toggleFullscreen);
    EXPECT_TRUE(polled().empty());
}

TEST_F(KeyTranslation, PrintScreenAndCtrlF5TakeAScreenshotAndReachNothingElse) {
    EXPECT_EQ(press(PcKey::printScreen), KeyCommand::screenshot);
    EXPECT_EQ(press(PcKey::f5, ctrl), KeyCommand::screenshot);
    // Shift held as well makes no difference to Ctrl+F5.
    EXPECT_EQ(press(PcKey::f5, Modifiers{true, true, false}), KeyCommand::screenshot);
    // Polling here proves that the three commands queued nothing, and leaves the queue empty for
    // the program keys below.
    EXPECT_TRUE(polled().empty());
    // F5 alone and Alt+F5 are still the program's keys.
    EXPECT_EQ(press(PcKey::f5), KeyCommand::none);
    EXPECT_EQ(press(PcKey::f5, alt), KeyCommand::none);
    EXPECT_EQ(polled(), (Texts{"0,63", "0,108"}));
}

// The repeat flag alone suppresses the command, as no first press is sent here. Without this rule,
// holding Alt+Enter would switch full screen back and forth.
TEST_F(KeyTranslation, HeldCommandKeysActOncePerPress) {
    const auto held = [this](PcKey key, Modifiers modifiers) {
        KeyPress event;
        event.key = key;
        event.modifiers = modifiers;
        event.repeat = true;
        return translator.keyDown(event);
    };
    EXPECT_EQ(held(PcKey::printScreen, {}), KeyCommand::none);
    EXPECT_EQ(held(PcKey::f5, ctrl), KeyCommand::none);
    EXPECT_EQ(held(PcKey::enter, alt), KeyCommand::none);
    EXPECT_TRUE(polled().empty());
    // A held program key still repeats, as on a PC.
    EXPECT_EQ(held(PcKey::right, {}), KeyCommand::none);
    EXPECT_EQ(polled(), Texts{"0,77"});
}

// text() returns how many characters it dropped, counted as characters and not bytes: the two
// bytes of Zhe count once, and so do the three of the euro sign. The characters around a dropped
// one are still queued.
TEST_F(KeyTranslation, ACharacterWithoutACodePage437CodeIsCountedForTheBell) {
    pressLegend(PcKey::a, U'a');
    EXPECT_EQ(translator.text("\xD0\x96"), 1);               // Cyrillic Zhe
    EXPECT_EQ(translator.text("a\xE2\x82\xAC\xC3\xA9"), 1);  // a, the euro sign, e acute
    EXPECT_EQ(polled(), (Texts{"97", "130"}));
}

TEST_F(KeyTranslation, KeypadWithNumLockTypesItsDigit) {
    pressKeypad(PcKey::kpEnd, true);
    translator.text("1");
    translator.settle();
    ASSERT_EQ(queue.size(), 1u);
    // The "1" of the main block would carry scan byte 2, so the pair tells a program which of the
    // two keys was used.
    EXPECT_EQ(queue.front(), (KeyWord{'1', 79}));  // the keypad key's own scan byte
}

TEST_F(KeyTranslation, KeypadWithoutNumLockMovesTheCursor) {
    pressKeypad(PcKey::kpEnd, false);
    pressKeypad(PcKey::kpUp, false);
    // Num Lock is on here, yet Shift makes the key a cursor key, giving 0,72 and not an "8".
    pressKeypad(PcKey::kpUp, true, shift);  // Shift lifts Num Lock for the key
    EXPECT_EQ(polled(), (Texts{"0,79", "0,72", "0,72"}));
}

TEST_F(KeyTranslation, KeypadCentreWithoutNumLockIsDiscarded) {
    pressKeypad(PcKey::kpCentre, false);
    EXPECT_TRUE(polled().empty());
}

// The operators type their text whether Num Lock is off, as for "+", or on, as for "-".
TEST_F(KeyTranslation, KeypadOperatorsTypeTheirCharacters) {
    pressKeypad(PcKey::kpPlus, false);
    translator.text("+");
    pressKeypad(PcKey::kpMinus, true);
    translator.text("-");
    EXPECT_EQ(polled(), (Texts{"43", "45"}));
}

// The digits build up a decimal number, 1, then 14, then 140, and nothing is queued until Alt is
// released. The keypad keys are named by their cursor functions, so End stands for 1, Left for 4
// and Insert for 0.
TEST_F(KeyTranslation, AltWithKeypadDigitsTypesACharacterByItsCode) {
    pressKeypad(PcKey::kpEnd, true, alt);     // 1
    pressKeypad(PcKey::kpLeft, true, alt);    // 4
    pressKeypad(PcKey::kpInsert, true, alt);  // 0
    EXPECT_TRUE(polled().empty());
    translator.altReleased();
    EXPECT_EQ(polled(), Texts{"140"});
}

// Num Lock is off throughout, so the digits count without it. Each release must also clear the
// number, or the 253 would run on into the next code. 321 - 256 leaves 65, the only character
// polled.
TEST_F(KeyTranslation, AltKeypadCodeIsTakenModulo256AndZeroGivesNothing) {
    pressKeypad(PcKey::kpDown, false, alt);      // 2
    pressKeypad(PcKey::kpCentre, false, alt);    // 5
    pressKeypad(PcKey::kpPageDown, false, alt);  // 3 : 253 is refused by the translation
    translator.altReleased();
    pressKeypad(PcKey::kpPageDown, false, alt);  // 3
    pressKeypad(PcKey::kpDown, false, alt);      // 2
    pressKeypad(PcKey::kpEnd, false, alt);       // 1 : 321 is 65
    translator.altReleased();
    pressKeypad(PcKey::kpInsert, false, alt);  // 0
    translator.altReleased();
    EXPECT_EQ(polled(), Texts{"65"});
}

// These presses do not carry the repeat flag; each keyDown simply queues one more word.
TEST_F(KeyTranslation, HeldKeyRepeatsAsFurtherWords) {
    press(PcKey::right);
    press(PcKey::right);
    press(PcKey::right);
    EXPECT_EQ(polled(), (Texts{"0,77", "0,77", "0,77"}));
}

TEST_F(KeyTranslation, TextAndKeysKeepTheirOrder) {
    pressLegend(PcKey::a, U'a');
    translator.text("a");
    press(PcKey::up);
    pressLegend(PcKey::b, U'b', shift);
    translator.text("B");
    press(PcKey::f1);
    EXPECT_EQ(polled(), (Texts{"97", "0,72", "66", "0,59"}));
}

TEST_F(KeyTranslation, CtrlUpGivesAWordThatThePollDiscards) {
    press(PcKey::up, ctrl);
    translator.settle();
    // The queue is checked before polled(), which empties it. The word does exist, with scan byte
    // 141, and it is the console's translation that discards it.
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.front().scan, 141);
    EXPECT_TRUE(polled().empty());
}

TEST_F(KeyTranslation, KeyThatAPcLacksStillTypesItsText) {
    // A default KeyPress names no PC key and no legend, so the text is all there is to go by.
    translator.keyDown(KeyPress{});  // the ISO key beside left Shift
    translator.text("<");
    EXPECT_EQ(polled(), Texts{"60"});
}

// Dropping the text must end with the next press: if it lasted longer the "k" would be lost, and
// if the ";" were kept, 59 would come before 107.
TEST_F(KeyTranslation, SwallowedTextDoesNotLeakOntoTheNextKey) {
    pressLegend(PcKey::semicolon, U';', ctrl);  // no word on a PC, and its text is dropped
    translator.text(";");
    pressLegend(PcKey::k, U'k');
    translator.text("k");
    EXPECT_EQ(polled(), Texts{"107"});
}

TEST_F(KeyTranslation, LosingTheKeyboardForgetsAHalfTypedCode) {
    pressKeypad(PcKey::kpEnd, false, alt);
    // Without the reset, releasing Alt would type the character with code 1 from the single digit.
    translator.reset();
    translator.altReleased();
    EXPECT_TRUE(polled().empty());
}

// Both cases of a letter name the same key, and "0" names the main block's digit, not the
// keypad's. A character not on a US key, or the 0 that stands for no legend, gives no key.
TEST(KeyLegend, NamesTheMainBlockKeyOfEachUsLegend) {
    EXPECT_EQ(host::pcKeyOfLegend(U'z'), PcKey::z);
    EXPECT_EQ(host::pcKeyOfLegend(U'Z'), PcKey::z);
    EXPECT_EQ(host::pcKeyOfLegend(U'0'), PcKey::digit0);
    EXPECT_EQ(host::pcKeyOfLegend(U'/'), PcKey::slash);
    EXPECT_EQ(host::pcKeyOfLegend(U'\\'), PcKey::backslash);
    EXPECT_EQ(host::pcKeyOfLegend(U'\u00E9'), std::nullopt);
    EXPECT_EQ(host::pcKeyOfLegend(0), std::nullopt);
}

}  // namespace
