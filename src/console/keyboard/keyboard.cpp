// Keyboard polling: the editor spins on pollKey and the line editor reads
// keys one by one, and both must see exactly the keys a PC program would.
// So every host hands over BIOS key words and this file alone decides which
// of them the program gets, as what, and which it never sees.
#include "console/keyboard/keyboard.h"

#include <algorithm>
#include <array>

namespace console {
namespace {

// Scan codes of the keys without a character that the program is given,
// besides Shift/Ctrl/Alt+F1 to F10 (84 to 113), which pass as a range.
constexpr auto extendedScans = std::to_array<std::uint8_t>({
    72,  80,  75,  77,                                           // Up, Down, Left, Right
    71,  79,  73,  81,  82,  83,                                 // Home, End, PgUp, PgDn, Ins, Del
    59,  60,  61,  62,  63,  64,  65,  66,  67,  68,             // F1 to F10
    133, 134,                                                    // F11, F12
    135, 136, 137, 138, 139, 140,                                // Shift/Ctrl/Alt+F11, F12
    115, 116, 117, 118, 119, 132,                                // Ctrl+cursor keys
    114,                                                         // Ctrl+Print Screen
    16,  17,  18,  19,  20,  21,  22,  23,  24,  25,             // Alt+Q to Alt+P
    30,  31,  32,  33,  34,  35,  36,  37,  38,                  // Alt+A to Alt+L
    44,  45,  46,  47,  48,  49,  50,                            // Alt+Z to Alt+M
    120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131,  // Alt+digits, Alt+-, Alt+=
    15,                                                          // Shift+Tab
    3,                                                           // Ctrl+2
});

constexpr bool isExtendedScan(std::uint8_t scan) {
    return (scan >= 84 && scan <= 113) ||
           std::find(extendedScans.begin(), extendedScans.end(), scan) != extendedScans.end();
}

// Character 253 never comes from the keyboard as itself.
constexpr std::uint8_t refusedCharacter = 253;

}  // namespace

std::optional<KeyCode> translateKeyWord(host::KeyWord word, bool extendedKeyboard) {
    if (word.character == 0 && word.scan == 0) {
        return KeyCode{KeyCode::Kind::breakWord, 0};
    }
    // An extended keyboard marks its separate keys with 224 or 240, so those
    // two characters typed by their codes are taken as keys too (and, with
    // their scan byte 0, discarded).
    const bool extended = word.character == 0 ||
                          (extendedKeyboard && (word.character == 224 || word.character == 240));
    if (extended) {
        if (!isExtendedScan(word.scan)) {
            return std::nullopt;
        }
        return KeyCode{KeyCode::Kind::extended, word.scan};
    }
    if (word.character == refusedCharacter) {
        return std::nullopt;
    }
    return KeyCode{KeyCode::Kind::character, word.character};
}

bool Keyboard::keyWaiting() {
    if (heldKey_) {
        return true;
    }
    if (!host_.keyWaiting()) {
        return false;
    }
    // At most one key word per call: a discarded one is gone, and the keys
    // behind it are found by the next call.
    heldKey_ = translateKeyWord(host_.takeKey(), extendedKeyboard_);
    return heldKey_.has_value();
}

std::optional<KeyCode> Keyboard::readKey() {
    if (!keyWaiting()) {
        return std::nullopt;
    }
    const std::optional<KeyCode> key = heldKey_;
    heldKey_.reset();
    return key;
}

KeyText Keyboard::pollKey() {
    for (;;) {
        const std::optional<KeyCode> key = readKey();
        if (!key) {
            return KeyText{};
        }
        switch (key->kind) {
        case KeyCode::Kind::character:
            return KeyText::character(key->value);
        case KeyCode::Kind::extended:
            return KeyText::extended(key->value);
        case KeyCode::Kind::breakWord:
            // The zero word has no text of its own: look at the next key.
            break;
        }
    }
}

void Keyboard::discardWaiting() {
    heldKey_.reset();
    while (host_.keyWaiting()) {
        host_.takeKey();
    }
}

}  // namespace console
