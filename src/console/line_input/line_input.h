// Line input: the prompted line editor of the file-name prompt.
#pragma once

#include "console/keyboard/keyboard.h"
#include "console/run/run_control.h"
#include "console/screen/screen.h"
#include "host/host.h"

#include <string>
#include <string_view>

namespace console {

class LineInput {
public:
    LineInput(Screen& screen, Keyboard& keyboard, RunControl& run, host::Host& host)
        : screen_(screen), keyboard_(keyboard), run_(run), host_(host) {}

    // Writes the prompt, edits one line until Enter and returns its value
    // (code page 437 bytes, 0 to 255 of them).
    std::string inputLine(std::string_view prompt);

    // Is the line editor running (waiting for a key or taking one)? For a
    // host that reads the program's state: the page shows a text field
    // then, and pointer actions type nothing.
    bool editing() const { return editing_; }

private:
    Screen& screen_;
    Keyboard& keyboard_;
    RunControl& run_;
    host::Host& host_;
    bool editing_ = false;
};

}  // namespace console
