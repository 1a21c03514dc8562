// Keyboard polling: BIOS key words from the host, translated into key codes
// and handed out as KeyText.
#pragma once

#include "console/keyboard/key_text.h"
#include "host/host.h"

#include <cstdint>
#include <optional>

namespace console {

// A key as the console services see it after translation.
struct KeyCode {
    enum class Kind : std::uint8_t {
        character,  // an ordinary character, 1 to 255 (the line editor treats
                    // some control characters as commands)
        extended,   // a key without a character, by its scan code
        breakWord,  // the zero key word: Ctrl+Break that reached the buffer
    };
    Kind kind = Kind::character;
    std::uint8_t value = 0;  // the character or the scan code
    friend constexpr bool operator==(KeyCode, KeyCode) = default;
};

// The translation of one BIOS key word; nothing for a discarded key.
std::optional<KeyCode> translateKeyWord(host::KeyWord word, bool extendedKeyboard);

class Keyboard {
public:
    explicit Keyboard(host::Host& host) : host_(host) {}

    // Is a key waiting? Fills the held key slot. Discarded keys are consumed
    // on the way and count as no key.
    bool keyWaiting();
    // Reads one key: the held key first, then the host's next key word.
    // Nothing when no key waits or the one taken was discarded.
    std::optional<KeyCode> readKey();
    // Never blocks.
    KeyText pollKey();
    // Drops the held key and every key word the host has waiting.
    void discardWaiting();

private:
    host::Host& host_;
    std::optional<KeyCode> heldKey_;
    // Today's keyboards are all of the extended 101/102-key kind.
    bool extendedKeyboard_ = true;
};

}  // namespace console
