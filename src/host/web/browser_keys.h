// Turning the browser's key events into PC key words. A KeyboardEvent
// carries both halves of a key press at once: `code`, the key by its place
// on the keyboard, and `key`, what the layout makes of it (after dead keys,
// AltGr, Caps Lock). As in the window, the character speaks for printable
// keys without Ctrl or Alt, so any layout types what its keys show, and the
// key itself speaks for everything else, through the PC keyboard table that
// every host shares.
//
// Nothing here knows the browser: the page hands over the event's fields as
// they are, which also lets the tests drive it directly. It keeps no state;
// a character typed by its code with Alt and the keypad is added up by the
// page, one digit at a time, until Alt goes up.
#pragma once

#include "host/host.h"
#include "host/tables/pc_keyboard.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace host::web {

// One keydown, as the page's handler saw it.
struct BrowserKeyEvent {
    std::string_view code;  // KeyboardEvent.code: "KeyA", "ArrowUp", "Numpad5"...
    std::string_view key;   // KeyboardEvent.key, UTF-8: "a", "é", "Enter", "Dead"...
    Modifiers modifiers;    // shiftKey, ctrlKey, altKey
    bool altGraph = false;  // getModifierState("AltGraph")
    bool numLock = false;   // getModifierState("NumLock")
    bool repeat = false;    // the key is held and repeats
};

enum class KeyAction : std::uint8_t {
    none,              // not the program's: the browser keeps it
    swallow,           // the program's, but nothing to hand over yet (a dead key)
    word,              // a key word for the program
    breakRequest,      // Ctrl+Pause, Ctrl+Scroll Lock
    screenshot,        // Print Screen
    toggleFullscreen,  // Alt+Enter
    bell,              // a character that code page 437 lacks
    altDigit,          // a keypad digit with Alt: part of a character code
};

struct KeyOutcome {
    KeyAction action = KeyAction::none;
    KeyWord word;        // for word
    unsigned digit = 0;  // for altDigit
    // Should the page keep the event from the browser (preventDefault)?
    bool taken() const { return action != KeyAction::none; }
};

KeyOutcome translateKeyDown(const BrowserKeyEvent& event);

// The PC key at a KeyboardEvent.code; nothing for keys a PC keyboard lacks
// and for the modifier keys themselves.
std::optional<PcKey> pcKeyOfCode(std::string_view code);

// The page adds up Alt and keypad digits itself; the word they give is the
// keyboard table's.
using host::altCodeWord;

}  // namespace host::web
