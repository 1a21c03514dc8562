// The one small interface through which the console services reach the
// machine: a display for the 320 x 200 framebuffer, a PC keyboard that hands
// out BIOS key words, a plain console output, and the break request.
//
// Two back-ends implement it: the SDL window (host/window) and the headless
// play host (host/play) that the tests and batch runs use. The console
// services own every piece of program state; a host only shows it and feeds
// keys in, and never calls back into the console or the editor.
#pragma once

#include "host/interrupt.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// A key as the PC BIOS extended keyboard services report it: the character
// byte and the scan byte. {0, 0} is the word stored for Ctrl+Break.
struct KeyWord {
    std::uint8_t character = 0;
    std::uint8_t scan = 0;
    friend constexpr bool operator==(KeyWord, KeyWord) = default;
};

// What the host can show: the framebuffer (64000 palette indexes, row after
// row), the palette (256 entries of red, green, blue, 6 bits each) and a
// counter that changes whenever either of them does. The pointers stay valid
// for the whole run.
struct FrameView {
    const std::uint8_t* pixels = nullptr;
    const std::uint8_t* palette = nullptr;
    const std::uint32_t* version = nullptr;
};

// For waitForInput: wait as long as it takes.
inline constexpr std::chrono::milliseconds noWaitLimit = std::chrono::milliseconds::max();

class Host : public InterruptSource {
public:
    virtual ~Host() = default;

    // Enters the 320 x 200 x 256 display. False (with a reason) when the
    // host cannot show it; the caller then raises its own error.
    virtual bool openDisplay(FrameView frame, std::string& reason) = 0;
    // Returns the display to what it was when the program started.
    virtual void closeDisplay() = 0;

    // Is a key word waiting? Never blocks.
    virtual bool keyWaiting() = 0;
    // Takes the next key word; call only after keyWaiting() said yes.
    virtual KeyWord takeKey() = 0;
    // The program waits for a key and found none waiting: show the latest
    // frame and block until input may be there, an interrupt is pending or
    // limit has passed (noWaitLimit: no limit). Spurious returns are
    // allowed; busy waiting is not.
    virtual void waitForInput(std::chrono::milliseconds limit) = 0;

    // True when nobody watches the program's screen for console output
    // (the fatal report, "*Break*"): it goes only through writeConsole, and
    // nobody is asked to press a key at the end. Otherwise the console
    // services draw it on the screen themselves and wait for the key there.
    virtual bool consoleRedirected() = 0;
    // Console output bytes as they are, every time: the whole of it when
    // redirected or before the display is open, and otherwise a copy of
    // what the screen shows, which the host keeps or drops (the window
    // copies it to standard output when that is a file or a pipe).
    virtual void writeConsole(std::string_view bytes) = 0;
    // Sounds the bell (console byte 7).
    virtual void bell() = 0;
    // One line for the user outside the program's screen (standard error):
    // where a rescued picture went, why the window could not open.
    virtual void writeDiagnostic(std::string_view line) = 0;

    // The user's picture as a status line would show it: the file it was
    // last opened from or saved to (its name or path as given, in UTF-8;
    // empty for none) and whether it holds changes that no file has. Said
    // whenever either changes; nothing in the program's screen depends on
    // it.
    virtual void pictureStatus(std::string_view fileName, bool unsaved) = 0;
};

}  // namespace host
