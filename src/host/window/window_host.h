// The window host: the editor in a desktop window. The framebuffer is shown
// scaled in an SDL window, the desktop keyboard becomes PC key words, the
// bell beeps, the title says which file the picture is and whether it is
// saved, and Ctrl+Break, closing the window, the session's signals and a
// display that goes away reach the program as interrupts. No SDL type
// appears here; the SDL side lives in this directory's .cpp files.
#pragma once

#include "host/desktop/settings_file.h"
#include "host/desktop/signal_watch.h"
#include "host/host.h"
#include "host/pointer/pointer_keys.h"
#include "host/pointer/pointer_translator.h"
#include "host/pointer/touch_gesture.h"
#include "host/window/key_translator.h"
#include "host/window/window_sound.h"

#include <signal.h>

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
    // Each screen pixel as this many pixels square in a screenshot.
    int screenshotScale = 1;
};

// The options as the settings file and the command line give them.
WindowOptions windowOptions(const WindowSettings& settings);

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
    void waitedInside() override;
    // The window always shows console output and waits for its key there:
    // the user looks at the window, and a menu launch's standard output is
    // a log nobody reads. writeConsole gets a copy for standard output.
    bool consoleRedirected() override { return false; }
    void writeConsole(std::string_view bytes) override;
    void bell() override;
    void writeDiagnostic(std::string_view line) override;
    void pictureStatus(std::string_view fileName, bool unsaved) override;

    // Where the pointer reads the editor's state, to type the keys it
    // stands for; and whether F1 is the help's (it is a key at the end of
    // a run, and everywhere for a host that watches no editor).
    void watchEditor(pointer::EditorViewSource view) { view_ = std::move(view); }

private:
    // Writes to a pipe whose reader is gone (a log, the display's socket)
    // fail instead of killing the program before it has kept the picture.
    class BrokenPipesIgnored {
    public:
        BrokenPipesIgnored();
        ~BrokenPipesIgnored();
        BrokenPipesIgnored(const BrokenPipesIgnored&) = delete;
        BrokenPipesIgnored& operator=(const BrokenPipesIgnored&) = delete;

    private:
        struct sigaction previous_ {};
        bool changed_ = false;
    };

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
        // The display is gone: SDL's own ending would talk to it.
        void abandon() { abandoned_ = true; }

    private:
        bool ready_ = false;
        bool abandoned_ = false;
        std::string error_;
    };

    // Takes every event SDL has; with wait_ms above 0 first waits that long
    // for one to come (window_events.cpp).
    void takeEvents(int wait_ms);
    void runCommand(KeyCommand command);
    void takeSignals();
    bool inputPending() const;
    // Is a key there for the program, in the order it was typed or made?
    bool keyAvailable() const;
    bool displayLost() const;
    // Presents when the picture or the window changed; where names the
    // occasion for the trace.
    void presentIfStale(std::string_view where);
    // With tracing on: "zebo: WHAT DETAIL SECONDS.NANOSECONDS" on standard
    // error, the wall clock, so that scripts can time what the window did.
    void trace(std::string_view what, std::string_view detail) const;
    void saveScreenshot();
    // The title for the picture's status and the latest event, once the
    // event's time is over without it.
    void refreshTitle();
    // Takes the latest event out of the title once its time is over, and
    // does nothing else: the periodic looks call it, where building a title
    // that has not changed would cost for nothing.
    void expireEvent(std::chrono::steady_clock::time_point now);
    // The periodic look at the clock, events and signals during long work.
    void checkDuringWork();

    // The pointer (window_pointer.cpp): a button or finger at a point of
    // the window, the wheel, and the keys of the next step at a key wait.
    void pointerPressed(int button, int x, int y);
    void pointerMoved(int buttons, int x, int y);
    void pointerReleased(int button);
    void wheelTurned(int notches, int x, int y);
    void fingerDown(std::int64_t finger, float x, float y);
    void fingerMoved(std::int64_t finger, float x, float y);
    void fingerUp(std::int64_t finger);
    // The keys of the pointer's next step, when no key is ahead of it.
    void typePointerStep();
    // Before a pointer event is handed on: where its keys will stand.
    void notePointerInput();
    // F1 shows or hides the help, except where it is a key.
    bool helpTakesF1() const;
    void toggleHelp();
    pointer::EditorView editorView() const;

    WindowOptions options_;
    BrokenPipesIgnored brokenPipes_;
    SignalWatch signals_;  // before SDL: blocks the signals before SDL starts threads
    VideoSession video_;
    std::deque<KeyWord> keys_;
    KeyTranslator translator_{keys_};
    Bell bell_;
    std::unique_ptr<WindowDisplay> display_;
    FrameView frame_;
    // Standard output is a file or a pipe: console output is copied there.
    bool copyConsole_ = false;
    bool breakPending_ = false;
    bool closePending_ = false;
    bool endPending_ = false;
    bool lostReported_ = false;
    // The status line: the picture's file (UTF-8) and state, and an event.
    std::string fileName_;
    bool unsaved_ = false;
    std::string event_;
    std::chrono::steady_clock::time_point eventEnds_{};
    // ZEBO_TRACE_PRESENT=1: a line on stderr per present and per key event
    bool trace_ = false;
    unsigned callsUntilClock_ = 1;
    std::chrono::steady_clock::time_point lastWorkCheck_{};
    std::chrono::steady_clock::time_point lastPresent_{};
    std::chrono::steady_clock::duration lastPresentCost_{};
    // The pointer: what it reads, what it has still to type, the button
    // of the stroke under way (SDL's number, 0 for none), a finger.
    pointer::EditorViewSource view_;
    pointer::PointerTranslator pointer_;
    pointer::TouchGesture touch_{pointer_};
    int strokeButton_ = 0;
    // How many of the queued keys come before the pointer's next step:
    // those typed before it, and its own step's keys.
    std::size_t aheadOfPointer_ = 0;
};

}  // namespace host::window
