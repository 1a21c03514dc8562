// Which of a key press's two reports becomes the PC key word. The rules, in
// the order they are tried:
//  - Ctrl+Pause and Ctrl+Scroll Lock are the break request, Alt+Enter
//    toggles full screen and Print Screen and Ctrl+F5 take a screenshot;
//    none of them reaches the program. Held down, the last three act once:
//    their repeats are dropped.
//  - A printable key without Ctrl or Alt speaks through its text only, so
//    the layout decides the character and a dead key gives nothing until
//    its character is complete.
//  - With Ctrl or Alt the key speaks itself, by the letter its layout
//    prints on it (so Ctrl+Z is Ctrl+Z on an AZERTY keyboard), and the text
//    the desktop may add is dropped.
//  - The right Alt alone is AltGr when the layout makes a character of the
//    key other than its own legend, and Alt otherwise.
//  - A keypad key gives its text when Num Lock makes a digit of it, and its
//    cursor word when it does not.
#include "host/window/key_translator.h"

#include "host/tables/cp437.h"

namespace host::window {
namespace {

using K = PcKey;

// Decodes UTF-8 one character at a time; a malformed byte is skipped.
class Utf8Reader {
public:
    explicit Utf8Reader(std::string_view text) : text_(text) {}

    std::optional<char32_t> next() {
        while (at_ < text_.size()) {
            if (const std::optional<char32_t> character = decodeUtf8(text_, at_)) {
                return character;
            }
            ++at_;
        }
        return std::nullopt;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// Is the text just the key's own legend, plain or shifted? Then right Alt
// was Alt, not AltGr.
bool isLegendText(std::string_view utf8, char32_t legend) {
    Utf8Reader reader(utf8);
    const std::optional<char32_t> first = reader.next();
    if (!first || reader.next() || legend == 0) {
        return false;
    }
    const char32_t upper = (legend >= U'a' && legend <= U'z') ? legend - U'a' + U'A' : legend;
    return *first == legend || *first == upper;
}

// The key a Ctrl or Alt combination stands for: the one whose legend the
// layout shows, else the key at that position.
PcKey combinationKey(const KeyPress& press) {
    return pcKeyOfLegend(press.legend).value_or(*press.key);
}

}  // namespace

KeyCommand KeyTranslator::keyDown(const KeyPress& press) {
    settle();
    if (!press.key) {
        return KeyCommand::none;
    }
    const PcKey key = *press.key;
    Modifiers modifiers = press.modifiers;
    // From here on the key speaks for itself unless it says otherwise.
    swallowText_ = true;

    if (isBreakCombination(key, modifiers)) {
        return KeyCommand::breakRequest;
    }
    // A PC discards Alt+Enter anyway, so taking it loses no program key.
    if ((key == K::enter || key == K::kpEnter) && modifiers.alt) {
        return press.repeat ? KeyCommand::none : KeyCommand::toggleFullscreen;
    }
    // A PC never hands Print Screen alone to a program; Ctrl+Print Screen
    // still gives its word below. Desktops often take Print for themselves,
    // so Ctrl+F5 takes a screenshot as well, as DOS emulators have it; the
    // program loses Ctrl+F5, which it only ever answers with the bell.
    const bool printScreen = key == K::printScreen && !modifiers.ctrl && !modifiers.alt;
    const bool ctrlF5 = key == K::f5 && modifiers.ctrl && !modifiers.alt;
    if (printScreen || ctrlF5) {
        return press.repeat ? KeyCommand::none : KeyCommand::screenshot;
    }

    if (isKeypadDigitKey(key)) {
        if (modifiers.alt && !modifiers.ctrl) {
            if (const std::optional<unsigned> digit = keypadDigit(key)) {
                altCode_ = (altCode_.value_or(0) * 10 + *digit) % 256;
            }
            return KeyCommand::none;
        }
        // The table is for Num Lock off; with it on, Shift gives the cursor
        // word and no Shift the digit.
        if (press.numLock) {
            modifiers.shift = !modifiers.shift;
        }
    }
    const bool plain = !modifiers.ctrl && !modifiers.alt;
    if ((isKeypadDigitKey(key) || isKeypadOperatorKey(key)) && plain) {
        pending_ = press;
        pending_->modifiers = modifiers;
        swallowText_ = false;
        return KeyCommand::none;
    }
    if (isTextKey(key)) {
        if (plain) {
            swallowText_ = false;  // the text brings it
            return KeyCommand::none;
        }
        if (modifiers.alt && !modifiers.ctrl && press.rightAltOnly) {
            pending_ = press;
            swallowText_ = false;
            return KeyCommand::none;
        }
        push(pcKeyWord(combinationKey(press), modifiers));
        return KeyCommand::none;
    }
    push(pcKeyWord(key, modifiers));
    return KeyCommand::none;
}

int KeyTranslator::text(std::string_view utf8) {
    if (swallowText_) {
        swallowText_ = false;
        return 0;
    }
    if (pending_) {
        const KeyPress press = *pending_;
        pending_.reset();
        if (isTextKey(*press.key)) {
            // Right Alt with a printable key.
            if (isLegendText(utf8, press.legend)) {
                push(pcKeyWord(combinationKey(press), press.modifiers));
                return 0;
            }
            return pushText(utf8);
        }
        // A keypad key that typed what the table says it types keeps the
        // keypad's own word (its scan byte); anything else is plain text.
        const std::optional<KeyWord> word = pcKeyWord(*press.key, press.modifiers);
        Utf8Reader reader(utf8);
        const std::optional<char32_t> first = reader.next();
        if (word && first && !reader.next() && word->character != 0 &&
            *first == static_cast<char32_t>(word->character)) {
            push(word);
            return 0;
        }
        return pushText(utf8);
    }
    return pushText(utf8);
}

void KeyTranslator::altReleased() {
    settle();
    if (altCode_) {
        const std::optional<KeyWord> word = altCodeWord(*altCode_);
        altCode_.reset();
        if (word) {
            push(*word);
        }
    }
}

void KeyTranslator::settle() {
    swallowText_ = false;
    if (!pending_) {
        return;
    }
    const KeyPress press = *pending_;
    pending_.reset();
    push(pcKeyWord(isTextKey(*press.key) ? combinationKey(press) : *press.key, press.modifiers));
}

void KeyTranslator::reset() {
    pending_.reset();
    swallowText_ = false;
    altCode_.reset();
}

void KeyTranslator::push(std::optional<KeyWord> word) {
    if (word) {
        queue_.push_back(*word);
    }
}

int KeyTranslator::pushText(std::string_view utf8) {
    int untypeable = 0;
    Utf8Reader reader(utf8);
    while (const std::optional<char32_t> character = reader.next()) {
        const std::optional<std::uint8_t> code = cp437FromUnicode(*character);
        // A character without a code page 437 code cannot be typed on a PC;
        // the host rings the bell for it rather than let it vanish.
        if (code && *code != 0) {
            queue_.push_back(characterKeyWord(*code));
        } else {
            ++untypeable;
        }
    }
    return untypeable;
}

}  // namespace host::window
