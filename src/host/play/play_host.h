// The play host: runs the program with no display. Keys come from a parsed
// key script, screens go to snapshot files, console output goes to a stream
// byte for byte.
#pragma once

#include "host/host.h"
#include "host/play/key_script.h"

#include <cstddef>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

namespace host::play {

class PlayHost final : public Host {
public:
    // Console output goes to console, diagnostics to diagnostics.
    PlayHost(std::vector<ScriptEvent> events, std::ostream& console,
             std::ostream& diagnostics = std::cerr);

    bool openDisplay(FrameView frame, std::string& reason) override;
    void closeDisplay() override;
    bool keyWaiting() override;
    KeyWord takeKey() override;
    void waitForInput(std::chrono::milliseconds limit) override;
    Interrupt takeInterrupt() override;
    bool consoleRedirected() override { return true; }
    void writeConsole(std::string_view bytes) override;
    void bell() override;
    void writeDiagnostic(std::string_view line) override;
    void pictureStatus(std::string_view, bool) override {}

    // The screen as it stands (valid once the display is open).
    FrameView frame() const { return frame_; }
    // The first snapshot that could not be written, if any.
    const std::string& hostFailure() const { return failure_; }
    // Writes the screen as it stands now; false (and hostFailure set) when
    // it cannot.
    bool snapNow(const std::string& path);

private:
    // Takes the snap and break tokens that stand before the next key.
    void takeWaitTokens();

    std::vector<ScriptEvent> events_;
    std::size_t next_ = 0;
    std::ostream& console_;
    std::ostream& diagnostics_;
    FrameView frame_;
    bool ranOut_ = false;
    bool breakPending_ = false;
    unsigned checksUntilBreak_ = 0;  // counting down a Ctrl+Break:N
    std::string failure_;
};

}  // namespace host::play
