// The line editor's edit buffer: what each key does to the typed line, the
// edit position and insert mode, with no screen and no keyboard behind it.
//
// Line input drives it and echoes what changed; keeping the model apart
// lets the tests and the fuzzer hit it with any key sequence directly.
#pragma once

#include "console/keyboard/keyboard.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// The longest line the editor holds.
inline constexpr std::size_t maxLineLength = 255;

// What a key does at the line editor.
enum class LineAction : std::uint8_t {
    type,                // an ordinary character: it goes into the line
    enter,               // ends editing
    left,                // Left, Ctrl+]
    right,               // Right, Ctrl+\ (a blank at the end of the line)
    home,                // Home, Ctrl+K
    end,                 // End, Ctrl+N
    wordLeft,            // Ctrl+Left, Ctrl+B
    wordRight,           // Ctrl+Right, Ctrl+F
    deleteToEnd,         // Ctrl+End, Ctrl+E
    deleteLine,          // Escape, Ctrl+U
    nothing,             // Ctrl+J: only switches insert mode off
    breakKey,            // Ctrl+C and the zero key word
    backspace,           // Backspace
    deleteCharacter,     // Delete
    tab,                 // Tab: blanks to the next multiple of 8
    toggleInsert,        // Insert, Ctrl+R
    toggleFunctionKeys,  // Ctrl+T
    silent,              // F1 to F12: no effect and no sound
    bell,                // keys with no action: the bell, nothing else
};

LineAction lineAction(KeyCode key);

// Letters and digits make words; every other code separates them.
constexpr bool isWordCharacter(std::uint8_t code) {
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
           (code >= '0' && code <= '9');
}

class LineEditor {
public:
    const std::string& text() const { return text_; }
    std::size_t position() const { return position_; }
    bool insertMode() const { return insertMode_; }

    // Puts the characters in at the edit position as one group, inserted or
    // over the old ones by insert mode, and moves past them. False, with the
    // line unchanged, when the group would make it longer than 255.
    bool type(std::string_view characters);

    // Does what the action does to the line (type, silent and
    // toggleFunctionKeys leave it alone; bell only answers false). False
    // when the bell is to sound: a key with no action, or a blank that
    // Right or Tab could not add.
    bool apply(LineAction action);

private:
    void moveWordLeft();
    void moveWordRight();
    void backspace();

    std::string text_;
    std::size_t position_ = 0;
    bool insertMode_ = false;
};

}  // namespace console
