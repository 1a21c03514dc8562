// Turning the desktop's keyboard into PC key words. A desktop keyboard
// reports two things for one key press: the key that went down, and the
// text that the layout makes of it (after dead keys, AltGr, Caps Lock).
// A PC program wants one key word per press, so this decides, press by
// press, which of the two speaks: the text for printable characters (so any
// layout types what its keys show), the key for everything else (arrows,
// function keys, Ctrl and Alt combinations), and never both.
//
// It knows nothing of SDL: the window host describes each event in plain
// terms, which also lets the tests drive it directly.
#pragma once

#include "host/host.h"
#include "host/tables/pc_keyboard.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

namespace host::window {

// One key going down (or repeating), as the desktop reported it.
struct KeyPress {
    // The key by its position on the keyboard; nothing for keys a PC
    // keyboard lacks and for the modifier keys themselves.
    std::optional<PcKey> key;
    // The character the current layout prints on the key, unshifted (what
    // the desktop names the key by), or 0 when it names it otherwise.
    char32_t legend = 0;
    Modifiers modifiers;
    // Alt comes from the right Alt key alone, which many layouts use as
    // AltGr to type characters.
    bool rightAltOnly = false;
    bool numLock = false;
    // The desktop's key repeat, not a new press.
    bool repeat = false;
};

// What a key asks of the host besides key words.
enum class KeyCommand {
    none,
    breakRequest,      // Ctrl+Pause, Ctrl+Scroll Lock
    toggleFullscreen,  // Alt+Enter, once a press
    screenshot,        // Print Screen or Ctrl+F5, once a press
};

class KeyTranslator {
public:
    explicit KeyTranslator(std::deque<KeyWord>& queue) : queue_(queue) {}

    KeyCommand keyDown(const KeyPress& press);
    // Text the layout produced, UTF-8. Gives how many of its characters
    // could not be typed (no code page 437 code), for the bell.
    int text(std::string_view utf8);
    // Alt went up: the end of a character typed by its code on the keypad.
    void altReleased();
    // Any other event, and the end of a batch of events: a key that was
    // waiting to see whether text follows it gives its own word now.
    void settle();
    // The window lost the keyboard: forget half-typed combinations.
    void reset();

private:
    void push(std::optional<KeyWord> word);
    int pushText(std::string_view utf8);

    std::deque<KeyWord>& queue_;
    // A key whose word depends on whether the layout makes text of it.
    std::optional<KeyPress> pending_;
    // The key just handled gave its word itself: the text it may also bring
    // would type it twice.
    bool swallowText_ = false;
    // Alt with keypad digits builds a character code, as on a PC.
    std::optional<unsigned> altCode_;
};

}  // namespace host::window
