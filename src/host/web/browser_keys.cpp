// Which half of a browser key event becomes the PC key word. The rules, in
// the order they are tried:
//  - Ctrl+Pause and Ctrl+Scroll Lock are the break request, Alt+Enter
//    toggles full screen and Print Screen takes a screenshot (once a
//    press); none of them reaches the program.
//  - A keypad digit key with Alt is a digit of a character code.
//  - A printable key without Ctrl or Alt gives its character, from `key`;
//    a key that is not on a PC keyboard but types a character (the ISO
//    key beside the left Shift) does too. A character that code page 437
//    lacks rings the bell; a dead key waits for the character it makes.
//  - AltGr gives the character the layout makes of the key. Some systems
//    report it as Ctrl+Alt; there a key that gives a letter or its own
//    legend was pressed with plain Alt (or Ctrl+Alt) instead.
//  - With Ctrl or Alt a printable key speaks itself, by the letter its
//    layout prints on it (so Ctrl+Z is Ctrl+Z on an AZERTY keyboard), or
//    by its place when the layout prints something a PC key does not.
//  - A keypad key gives the keypad's own word when Num Lock makes it type
//    what the table says, and its cursor word when it does not.
//  - Every other key gives its word from the table, or nothing.
#include "host/web/browser_keys.h"

#include "host/tables/cp437.h"

#include <utility>

namespace host::web {
namespace {

using K = PcKey;

constexpr std::pair<std::string_view, PcKey> codes[] = {
    {"Escape", K::escape},
    {"F1", K::f1},
    {"F2", K::f2},
    {"F3", K::f3},
    {"F4", K::f4},
    {"F5", K::f5},
    {"F6", K::f6},
    {"F7", K::f7},
    {"F8", K::f8},
    {"F9", K::f9},
    {"F10", K::f10},
    {"F11", K::f11},
    {"F12", K::f12},
    {"Backquote", K::backquote},
    {"Digit1", K::digit1},
    {"Digit2", K::digit2},
    {"Digit3", K::digit3},
    {"Digit4", K::digit4},
    {"Digit5", K::digit5},
    {"Digit6", K::digit6},
    {"Digit7", K::digit7},
    {"Digit8", K::digit8},
    {"Digit9", K::digit9},
    {"Digit0", K::digit0},
    {"Minus", K::minus},
    {"Equal", K::equals},
    {"Backspace", K::backspace},
    {"Tab", K::tab},
    {"KeyQ", K::q},
    {"KeyW", K::w},
    {"KeyE", K::e},
    {"KeyR", K::r},
    {"KeyT", K::t},
    {"KeyY", K::y},
    {"KeyU", K::u},
    {"KeyI", K::i},
    {"KeyO", K::o},
    {"KeyP", K::p},
    {"BracketLeft", K::leftBracket},
    {"BracketRight", K::rightBracket},
    {"Backslash", K::backslash},
    {"KeyA", K::a},
    {"KeyS", K::s},
    {"KeyD", K::d},
    {"KeyF", K::f},
    {"KeyG", K::g},
    {"KeyH", K::h},
    {"KeyJ", K::j},
    {"KeyK", K::k},
    {"KeyL", K::l},
    {"Semicolon", K::semicolon},
    {"Quote", K::apostrophe},
    {"Enter", K::enter},
    {"KeyZ", K::z},
    {"KeyX", K::x},
    {"KeyC", K::c},
    {"KeyV", K::v},
    {"KeyB", K::b},
    {"KeyN", K::n},
    {"KeyM", K::m},
    {"Comma", K::comma},
    {"Period", K::period},
    {"Slash", K::slash},
    {"Space", K::space},
    {"Insert", K::insert},
    {"Delete", K::del},
    {"Home", K::home},
    {"End", K::end},
    {"PageUp", K::pageUp},
    {"PageDown", K::pageDown},
    {"ArrowUp", K::up},
    {"ArrowDown", K::down},
    {"ArrowLeft", K::left},
    {"ArrowRight", K::right},
    {"PrintScreen", K::printScreen},
    {"ScrollLock", K::scrollLock},
    {"Pause", K::pause},
    {"Numpad7", K::kpHome},
    {"Numpad8", K::kpUp},
    {"Numpad9", K::kpPageUp},
    {"Numpad4", K::kpLeft},
    {"Numpad5", K::kpCentre},
    {"Numpad6", K::kpRight},
    {"Numpad1", K::kpEnd},
    {"Numpad2", K::kpDown},
    {"Numpad3", K::kpPageDown},
    {"Numpad0", K::kpInsert},
    {"NumpadDecimal", K::kpDelete},
    {"NumpadDivide", K::kpDivide},
    {"NumpadMultiply", K::kpMultiply},
    {"NumpadSubtract", K::kpMinus},
    {"NumpadAdd", K::kpPlus},
    {"NumpadEnter", K::kpEnter},
};

// The one Unicode character a `key` value stands for; nothing for the
// names of keys ("Enter", "Dead") and for several characters.
std::optional<char32_t> singleCharacter(std::string_view utf8) {
    std::size_t pos = 0;
    const std::optional<char32_t> character = decodeUtf8(utf8, pos);
    if (!character || pos != utf8.size()) {
        return std::nullopt;
    }
    return character;
}

bool isAsciiLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

KeyOutcome wordOutcome(std::optional<KeyWord> word) {
    return word ? KeyOutcome{KeyAction::word, *word, 0} : KeyOutcome{};
}

// A typed character: its word, or the bell when code page 437 lacks it.
KeyOutcome characterOutcome(char32_t character) {
    const std::optional<std::uint8_t> code = cp437FromUnicode(character);
    if (!code || *code == 0) {
        return {KeyAction::bell, {}, 0};
    }
    return {KeyAction::word, characterKeyWord(*code), 0};
}

// What a key's `key` value types: a character, a dead key still waiting,
// or nothing (a key name).
KeyOutcome typedOutcome(std::string_view key) {
    if (const std::optional<char32_t> character = singleCharacter(key)) {
        return characterOutcome(*character);
    }
    if (key == "Dead" || key == "Process" || key == "Compose") {
        return {KeyAction::swallow, {}, 0};
    }
    return {};
}

// A printable key with Ctrl or Alt held: the key its layout's letter names,
// else the key at its place.
PcKey combinationKey(PcKey key, std::string_view typed) {
    if (const std::optional<char32_t> character = singleCharacter(typed)) {
        if (const std::optional<PcKey> named = pcKeyOfLegend(*character)) {
            return *named;
        }
    }
    return key;
}

KeyOutcome keypadOutcome(PcKey key, const BrowserKeyEvent& event) {
    Modifiers modifiers = event.modifiers;
    // The table is for Num Lock off; with it on, Shift gives the cursor
    // word and no Shift the digit.
    if (event.numLock && isKeypadDigitKey(key)) {
        modifiers.shift = !modifiers.shift;
    }
    const std::optional<KeyWord> word = pcKeyWord(key, modifiers);
    const std::optional<char32_t> character = singleCharacter(event.key);
    if (!character || (word && word->character != 0 && *character == word->character)) {
        return wordOutcome(word);
    }
    return characterOutcome(*character);
}

}  // namespace

std::optional<PcKey> pcKeyOfCode(std::string_view code) {
    for (const auto& [name, key] : codes) {
        if (name == code) {
            return key;
        }
    }
    return std::nullopt;
}

KeyOutcome translateKeyDown(const BrowserKeyEvent& event) {
    const Modifiers& modifiers = event.modifiers;
    const bool plain = !modifiers.ctrl && !modifiers.alt;
    const std::optional<PcKey> found = pcKeyOfCode(event.code);
    if (!found) {
        // A key the PC lacks, or a modifier key on its own.
        return plain ? typedOutcome(event.key) : KeyOutcome{};
    }
    const PcKey key = *found;

    if (isBreakCombination(key, modifiers)) {
        return {KeyAction::breakRequest, {}, 0};
    }
    // A PC discards Alt+Enter, so taking it loses no program key.
    if ((key == K::enter || key == K::kpEnter) && modifiers.alt && !modifiers.ctrl) {
        return {event.repeat ? KeyAction::swallow : KeyAction::toggleFullscreen, {}, 0};
    }
    // A PC never hands Print Screen alone to a program.
    if (key == K::printScreen && plain) {
        return {event.repeat ? KeyAction::swallow : KeyAction::screenshot, {}, 0};
    }
    if (isKeypadDigitKey(key) && modifiers.alt && !modifiers.ctrl) {
        const std::optional<unsigned> digit = keypadDigit(key);
        return digit ? KeyOutcome{KeyAction::altDigit, {}, *digit}
                     : KeyOutcome{KeyAction::swallow, {}, 0};
    }
    if ((isKeypadDigitKey(key) || isKeypadOperatorKey(key)) && plain) {
        return keypadOutcome(key, event);
    }
    if (isTextKey(key)) {
        if (plain) {
            return typedOutcome(event.key);
        }
        // AltGr that made a character of its own: a sign, not a plain
        // letter and not the key's own legend.
        const std::optional<char32_t> character = singleCharacter(event.key);
        if (event.altGraph && character && !isAsciiLetter(*character) &&
            pcKeyOfLegend(*character) != key) {
            return characterOutcome(*character);
        }
        return wordOutcome(pcKeyWord(combinationKey(key, event.key), modifiers));
    }
    return wordOutcome(pcKeyWord(key, modifiers));
}

}  // namespace host::web
