// The window host: the editor in a desktop window. The framebuffer is shown
// scaled in an SDL window, the desktop keyboard becomes PC key words, the
// bell beeps, and Ctrl+Break, SIGINT, SIGTERM and closing the window reach
// the program as interrupts. No SDL type appears here; the SDL side lives
// in this directory's .cpp files.
#pragma once

#include "host/host.h"
#include "host/signal_watch.h"
#include "host/window/key_translator.h"
#include "host/window/window_sound.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace host::window {

struct WindowOptions {
    int scale = 0;  // 0: the largest whole scale that fits the desktop, at least 1
    bool fullscreen = false;
    // Show the 320x200 picture at a 4:3 display aspect (the PC's 5:6 pixels).
    bool tallPixels = false;
};

class WindowDisplay;

class WindowHost final : public Host {
public:
    explicit WindowHost(WindowOptions options);
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    bool openDisplay(FrameView frame, std::string& reason) override;
    void closeDisplay() override;
    bool keyWaiting() override;
    KeyWord takeKey() override;
    void waitForInput(std::chrono::milliseconds limit) override;
    Interrupt takeInterrupt() override;
    bool consoleRedirected() override { return redirected_; }
    void writeConsole(std::string_view bytes) override;
    void bell() override;
    void writeDiagnostic(std::string_view line) override;
    void pictureStatus(std::string_view fileName, bool unsaved) override;

private:
    // SDL's video subsystem, started with the host and ended after every
    // other SDL object of it is gone.
    class VideoSession {
    public:
        VideoSession();
        ~VideoSession();
        VideoSession(const VideoSession&) = delete;
        VideoSession& operator=(const VideoSession&) = delete;
        bool ready() const { return ready_; }
        const std::string& error() const { return error_; }

    private:
        bool ready_ = false;
        std::string error_;
    };

    // Takes every event SDL has; with wait_ms above 0 first waits that long
    // for one to come (window_events.cpp).
    void takeEvents(int wait_ms);
    void runCommand(KeyCommand command);
    void takeSignals();
    bool inputPending() const { return !keys_.empty() || breakPending_ || closePending_; }
    // Presents when the picture or the window changed; where names the
    // occasion for the trace.
    void presentIfStale(std::string_view where);
    // With tracing on: "zebo: WHAT DETAIL SECONDS.NANOSECONDS" on standard
    // error, the wall clock, so that scripts can time what the window did.
    void trace(std::string_view what, std::string_view detail) const;
    void saveScreenshot();
    // The periodic look at the clock, events and signals during long work.
    void checkDuringWork();

    WindowOptions options_;
    SignalWatch signals_;  // first: blocks the signals before SDL starts threads
    VideoSession video_;
    std::deque<KeyWord> keys_;
    KeyTranslator translator_{keys_};
    Bell bell_;
    std::unique_ptr<WindowDisplay> display_;
    FrameView frame_;
    bool redirected_ = false;
    bool breakPending_ = false;
    bool closePending_ = false;
    // ZEBO_TRACE_PRESENT=1: a line on stderr per present and per key event
    bool trace_ = false;
    unsigned callsUntilClock_ = 1;
    std::chrono::steady_clock::time_point lastWorkCheck_{};
    std::chrono::steady_clock::time_point lastPresent_{};
    std::chrono::steady_clock::duration lastPresentCost_{};
};

}  // namespace host::window
