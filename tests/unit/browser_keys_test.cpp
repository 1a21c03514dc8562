// The page's key rules: a browser keydown (its code, its key, the
// modifiers) against the PC key word the program gets, with the values of
// the key tables, or what the page does instead.
#include "host/web/browser_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::KeyWord;
using host::Modifiers;
using host::web::BrowserKeyEvent;
using host::web::KeyAction;
using host::web::translateKeyDown;

// The fields of Modifiers stand in the order shift, ctrl, alt; the rows below that spell them out,
// such as {true, true, false} for Ctrl+Shift, depend on it.
constexpr Modifiers plain{};
constexpr Modifiers shift{true, false, false};
constexpr Modifiers ctrl{false, true, false};
constexpr Modifiers alt{false, false, true};
// Windows reports AltGr as Ctrl and Alt together. Rows that mean AltGr therefore also set
// altGraph; without it this is the real Ctrl+Alt chord, as in the Pause row.
constexpr Modifiers ctrlAlt{false, true, true};

// Flattens an outcome into one string, so that a table row can hold any kind of result and a
// failure prints readably. For a word the character comes before the scan code: "97,30" is
// character 97, scan 30.
std::string describe(const host::web::KeyOutcome& outcome) {
    switch (outcome.action) {
    case KeyAction::none:
        return "none";
    case KeyAction::swallow:
        return "swallow";
    case KeyAction::word:
        return std::to_string(outcome.word.character) + "," + std::to_string(outcome.word.scan);
    case KeyAction::breakRequest:
        return "break";
    case KeyAction::screenshot:
        return "screenshot";
    case KeyAction::toggleFullscreen:
        return "fullscreen";
    case KeyAction::bell:
        return "bell";
    case KeyAction::altDigit:
        return "digit " + std::to_string(outcome.digit);
    }
    // Reached only by an action without a case above. No row expects "?", so a new action fails
    // its row until it is given a text here.
    return "?";
}

// One keydown and the text that describe should give for it. The three flags come last with
// defaults so that most rows can leave them out, but they are filled by position: a row that sets
// numLock must write altGraph first, and one that sets repeat must write both.
struct Case {
    const char* name;
    const char* code;
    const char* key;
    Modifiers modifiers;
    const char* expected;
    bool altGraph = false;
    bool numLock = false;
    bool repeat = false;
};

void expectCases(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        // Puts the row's name into the failure message. The checks are EXPECTs, so one bad row
        // does not hide those after it.
        SCOPED_TRACE(c.name);
        BrowserKeyEvent event{c.code, c.key, c.modifiers, c.altGraph, c.numLock, c.repeat};
        const host::web::KeyOutcome outcome = translateKeyDown(event);
        EXPECT_EQ(describe(outcome), c.expected);
        // Only "none" leaves the key to the browser; "swallow" yields no word either but still
        // counts as taken. The std::string makes this a comparison of text, where two char
        // pointers would compare addresses.
        EXPECT_EQ(outcome.taken(), std::string(c.expected) != "none");
    }
}

// The character comes from the key's text, and the scan from where a US keyboard has that
// character, not from the key pressed. On AZERTY the Q key types "a" and gives 97,30, with the
// scan of the A key. A character outside that keyboard gets its code page 437 code and scan 0, as
// é gives 130,0; one with no code there, such as the euro sign, only rings the bell.
TEST(BrowserKeys, PrintableKeysTypeTheLayoutsCharacter) {
    // The trailing true in the AltGr rows is altGraph. It makes the typed character count although
    // Ctrl and Alt are down: "@" gives 64,3, the scan of the 2 key, where a US keyboard has it.
    // When AltGr yields just the plain letter, the row expects the Alt word 0,30.
    expectCases({
        {"a", "KeyA", "a", plain, "97,30"},
        {"Shift+A", "KeyA", "A", shift, "65,30"},
        {"Caps Lock A", "KeyA", "A", plain, "65,30"},
        {"m", "KeyM", "m", plain, "109,50"},
        {"+ is Shift with =", "Equal", "+", shift, "43,13"},
        {"=", "Equal", "=", plain, "61,13"},
        {"-", "Minus", "-", plain, "45,12"},
        {"Space", "Space", " ", plain, "32,57"},
        {"AZERTY a at the Q key, by its character", "KeyQ", "a", plain, "97,30"},
        {"AZERTY é on the 2 key", "Digit2", "\xC3\xA9", plain, "130,0"},
        {"a dead key waits", "BracketLeft", "Dead", plain, "swallow"},
        {"the character the dead key made", "KeyE", "\xC3\xAA", plain, "136,0"},
        {"no code page 437 code: the bell", "KeyE", "\xE2\x82\xAC", plain, "bell"},
        {"ISO key beside Shift", "IntlBackslash", "<", plain, "60,51"},
        {"ISO key with Ctrl gives nothing", "IntlBackslash", "<", ctrl, "none"},
        {"Linux AltGr+Q on a German layout", "KeyQ", "@", plain, "64,3", true},
        {"Windows AltGr+Q: Ctrl+Alt with AltGraph", "KeyQ", "@", ctrlAlt, "64,3", true},
        {"Windows AltGr+7 gives {", "Digit7", "{", ctrlAlt, "123,26", true},
        {"Spanish AltGr+º gives \\", "Backquote", "\\", ctrlAlt, "92,43", true},
        {"AltGr with a plain letter is Alt", "KeyA", "a", ctrlAlt, "0,30", true},
    });
}

// Ctrl with a letter gives the letter's place in the alphabet, so C is 3 and Z is 26, and Shift
// changes nothing. The letter decides the scan as well: AZERTY Ctrl+Z at the W key carries 44, the
// scan of Z. A Cyrillic letter has no such place, so there the key's position decides. Alt
// combinations have character 0 and are told apart by the scan alone.
TEST(BrowserKeys, CtrlAndAltCombinationsGoByTheLayoutsLetter) {
    expectCases({
        {"Ctrl+C", "KeyC", "c", ctrl, "3,46"},
        {"Ctrl+Shift+C", "KeyC", "C", {true, true, false}, "3,46"},
        {"AZERTY Ctrl+Z at the W key", "KeyW", "z", ctrl, "26,44"},
        {"Cyrillic Ctrl+C goes by the key's place", "KeyC", "\xD1\x81", ctrl, "3,46"},
        {"Alt+X", "KeyX", "x", alt, "0,45"},
        {"Alt+-", "Minus", "-", alt, "0,130"},
        {"Ctrl+2", "Digit2", "2", ctrl, "0,3"},
        {"Ctrl+Shift+2 is still Ctrl+2", "Digit2", "@", {true, true, false}, "0,3"},
        {"Ctrl+1 is no PC key: the browser keeps it", "Digit1", "1", ctrl, "none"},
        {"Ctrl+Enter", "Enter", "Enter", ctrl, "10,28"},
    });
}

// Character 224 marks the separate arrow and editing keys, and 0 the function keys, so a reader
// must look at the scan to know the key. Modifiers change the scan: F1 is 59 and Shift+F1 is 84.
// Enter, Escape, Backspace and Tab have real characters, but Shift+Tab becomes 0,15. A modifier
// pressed alone stays with the browser.
TEST(BrowserKeys, KeysWithoutCharactersGiveTheirTableWords) {
    expectCases({
        {"Enter", "Enter", "Enter", plain, "13,28"},
        {"Escape", "Escape", "Escape", plain, "27,1"},
        {"Backspace", "Backspace", "Backspace", plain, "8,14"},
        {"Tab", "Tab", "Tab", plain, "9,15"},
        {"Shift+Tab", "Tab", "Tab", shift, "0,15"},
        {"Up", "ArrowUp", "ArrowUp", plain, "224,72"},
        {"Right", "ArrowRight", "ArrowRight", plain, "224,77"},
        {"Ctrl+Left", "ArrowLeft", "ArrowLeft", ctrl, "224,115"},
        {"Home", "Home", "Home", plain, "224,71"},
        {"Delete", "Delete", "Delete", plain, "224,83"},
        {"F1", "F1", "F1", plain, "0,59"},
        {"Shift+F1", "F1", "F1", shift, "0,84"},
        {"F11", "F11", "F11", plain, "0,133"},
        {"Ctrl+Print Screen", "PrintScreen", "PrintScreen", ctrl, "0,114"},
        {"Shift alone", "ShiftLeft", "Shift", shift, "none"},
        {"a key the PC lacks", "MetaLeft", "Meta", plain, "none"},
        {"Scroll Lock alone", "ScrollLock", "ScrollLock", plain, "none"},
    });
}

// Keypad arrows begin with 0 where the separate ones begin with 224, so the two Up keys differ:
// 0,72 against 224,72. With Num Lock on, 8 gives 56 but keeps scan 72, and Shift turns it back
// into Up. Keypad / and Enter carry 224 in the scan half instead. A comma typed by the keypad
// point gets 51, the scan of the main comma key.
TEST(BrowserKeys, KeypadKeysFollowNumLock) {
    expectCases({
        {"8, Num Lock off: Up", "Numpad8", "ArrowUp", plain, "0,72"},
        {"8, Num Lock on: the digit with the keypad's scan", "Numpad8", "8", plain, "56,72", false,
         true},
        {"Shift+8, Num Lock on: Up", "Numpad8", "ArrowUp", shift, "0,72", false, true},
        {"5, Num Lock off: the centre key", "Numpad5", "Clear", plain, "0,76"},
        {"keypad +", "NumpadAdd", "+", plain, "43,78"},
        {"keypad /", "NumpadDivide", "/", plain, "47,224"},
        {"keypad Enter", "NumpadEnter", "Enter", plain, "13,224"},
        {"a layout whose keypad point types a comma", "NumpadDecimal", ",", plain, "44,51", false,
         true},
    });
}

// These keys are meant for the page, so none of the rows yields a word. Modifiers decide: Enter
// alone types 13,28, but with Alt it switches to full screen. The held Print Screen row sets
// repeat and is swallowed, so holding the key takes one picture. Alt with a keypad digit reports
// the digit whatever Num Lock says, and Alt with the keypad point is taken without effect.
TEST(BrowserKeys, PageCommandsNeverReachTheProgram) {
    expectCases({
        {"Ctrl+Pause", "Pause", "Pause", ctrl, "break"},
        {"Ctrl+Scroll Lock", "ScrollLock", "ScrollLock", ctrl, "break"},
        {"Ctrl+Alt+Pause is swallowed by a PC: nothing", "Pause", "Pause", ctrlAlt, "none"},
        {"Print Screen", "PrintScreen", "PrintScreen", plain, "screenshot"},
        {"Print Screen held: once a press", "PrintScreen", "PrintScreen", plain, "swallow", false,
         false, true},
        {"Alt+Enter", "Enter", "Enter", alt, "fullscreen"},
        {"Alt+keypad Enter", "NumpadEnter", "Enter", alt, "fullscreen"},
        {"Alt+keypad 6", "Numpad6", "ArrowRight", alt, "digit 6"},
        {"Alt+keypad 0, Num Lock on", "Numpad0", "0", alt, "digit 0", false, true},
        {"Alt+keypad point", "NumpadDecimal", "Delete", alt, "swallow"},
    });
}

TEST(BrowserKeys, EveryPcKeyHasABrowserCode) {
    // Walks the enum by number, which works only while its values run without gaps from 0 and
    // kpEnter is the last. A key added after kpEnter would not be checked until this bound moves.
    for (int i = 0; i <= static_cast<int>(host::PcKey::kpEnter); ++i) {
        const auto key = static_cast<host::PcKey>(i);
        bool found = false;
        // The test goes from codes to keys, so a new PcKey needs its browser code in this list as
        // well as in the table behind pcKeyOfCode.
        for (const char* code : {"Escape",
                                 "F1",
                                 "F2",
                                 "F3",
                                 "F4",
                                 "F5",
                                 "F6",
                                 "F7",
                                 "F8",
                                 "F9",
                                 "F10",
                                 "F11",
                                 "F12",
                                 "Backquote",
                                 "Digit1",
                                 "Digit2",
                                 "Digit3",
                                 "Digit4",
                                 "Digit5",
                                 "Digit6",
                                 "Digit7",
                                 "Digit8",
                                 "Digit9",
                                 "Digit0",
                                 "Minus",
                                 "Equal",
                                 "Backspace",
                                 "Tab",
                                 "KeyQ",
                                 "KeyW",
                                 "KeyE",
                                 "KeyR",
                                 "KeyT",
                                 "KeyY",
                                 "KeyU",
                                 "KeyI",
                                 "KeyO",
                                 "KeyP",
                                 "BracketLeft",
                                 "BracketRight",
                                 "Backslash",
                                 "KeyA",
                                 "KeyS",
                                 "KeyD",
                                 "KeyF",
                                 "KeyG",
                                 "KeyH",
                                 "KeyJ",
                                 "KeyK",
                                 "KeyL",
                                 "Semicolon",
                                 "Quote",
                                 "Enter",
                                 "KeyZ",
                                 "KeyX",
                                 "KeyC",
                                 "KeyV",
                                 "KeyB",
                                 "KeyN",
                                 "KeyM",
                                 "Comma",
                                 "Period",
                                 "Slash",
                                 "Space",
                                 "Insert",
                                 "Delete",
                                 "Home",
                                 "End",
                                 "PageUp",
                                 "PageDown",
                                 "ArrowUp",
                                 "ArrowDown",
                                 "ArrowLeft",
                                 "ArrowRight",
                                 "PrintScreen",
                                 "ScrollLock",
                                 "Pause",
                                 "Numpad7",
                                 "Numpad8",
                                 "Numpad9",
                                 "Numpad4",
                                 "Numpad5",
                                 "Numpad6",
                                 "Numpad1",
                                 "Numpad2",
                                 "Numpad3",
                                 "Numpad0",
                                 "NumpadDecimal",
                                 "NumpadDivide",
                                 "NumpadMultiply",
                                 "NumpadSubtract",
                                 "NumpadAdd",
                                 "NumpadEnter"}) {
            // Once a code has matched, the || skips the lookup for the rest of the list.
            found = found || host::web::pcKeyOfCode(code) == key;
        }
        // Prints the key's number in the enum, and goes on so that one run shows all the keys
        // without a code.
        EXPECT_TRUE(found) << "PcKey " << i;
    }
}

// The typed number counts modulo 256: 65 + 256 = 321 leaves 65. Both 0 and 256 leave 0, which
// yields no word at all, so callers must handle the empty result. The scan is 0 because no single
// key made the character.
TEST(BrowserKeys, AltWithKeypadDigitsTypesTheCode) {
    EXPECT_EQ(host::web::altCodeWord(130), (KeyWord{130, 0}));
    EXPECT_EQ(host::web::altCodeWord(65 + 256), (KeyWord{65, 0}));
    EXPECT_FALSE(host::web::altCodeWord(0).has_value());
    EXPECT_FALSE(host::web::altCodeWord(256).has_value());
}

}  // namespace
