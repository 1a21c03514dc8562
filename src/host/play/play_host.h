// The play host: runs the program with no display. Keys come from a key
// script as it is read, screens go to snapshot files, console output goes
// to a stream byte for byte.
#pragma once

#include "host/desktop/signal_watch.h"
#include "host/host.h"
#include "host/play/key_script.h"
#include "host/pointer/pointer_keys.h"
#include "host/pointer/pointer_translator.h"

#include <deque>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace host::play {

class PlayHost final : public Host {
public:
    // Events from a script being read; console output goes to console,
    // diagnostics to diagnostics. With signals, SIGINT, SIGTERM and SIGHUP
    // are break requests.
    PlayHost(ScriptEvents& events, std::ostream& console, std::ostream& diagnostics,
             SignalWatch* signals = nullptr);
    // Events made in memory.
    PlayHost(std::vector<ScriptEvent> events, std::ostream& console,
             std::ostream& diagnostics = std::cerr);

    bool openDisplay(FrameView frame, std::string& reason) override;
    void closeDisplay() override;
    bool keyWaiting() override;
    KeyWord takeKey() override;
    void waitForInput(std::chrono::milliseconds limit) override;
    Interrupt takeInterrupt() override;
    void waitedInside() override { checksUntilSignals_ = 1; }
    bool consoleRedirected() override { return true; }
    void writeConsole(std::string_view bytes) override;
    void bell() override;
    void writeDiagnostic(std::string_view line) override;
    void pictureStatus(std::string_view, bool) override {}

    // Where the pointer tokens read the editor's state, to be typed as the
    // keys they stand for; without it they type nothing.
    void watchEditor(pointer::EditorViewSource view) { view_ = std::move(view); }

    // The screen as it stands (valid once the display is open).
    FrameView frame() const { return frame_; }
    // The first snapshot that could not be written, if any.
    const std::string& hostFailure() const { return failure_; }
    // Writes the screen as it stands now; false (and hostFailure set) when
    // it cannot.
    bool snapNow(const std::string& path);
    // Where the screen goes when the script runs out at a key wait: taken
    // at that wait, exactly as a snap: token there would take it.
    void snapWhenTheScriptRunsOut(std::string path) { finalSnap_ = std::move(path); }
    // At the run's end: takes that screen now unless it was taken at the
    // wait or the script failed.
    void snapAtEnd();

private:
    void start();
    // Is the next event (or the script's end) known without waiting?
    bool nextKnown();
    // The next event of the script, read ahead; nothing at its end.
    const ScriptEvent* peek();
    void consume() { ahead_.reset(); }
    // Takes the snap and break tokens that stand before the next key.
    void takeWaitTokens();
    void takeSignals();
    // A Ctrl+Break:N right behind the key just taken starts counting.
    void countBreakBehindKey();

    std::unique_ptr<ScriptEvents> ownEvents_;  // for events made in memory
    ScriptEvents* events_;
    std::optional<ScriptEvent> ahead_;
    bool scriptDone_ = false;    // the script ended, failed or was interrupted
    bool scriptFailed_ = false;  // ... with an error
    std::ostream& console_;
    std::ostream& diagnostics_;
    SignalWatch* signals_;
    unsigned checksUntilSignals_ = 1;
    FrameView frame_;
    bool ranOut_ = false;
    bool breakPending_ = false;
    unsigned checksUntilBreak_ = 0;  // counting down a Ctrl+Break:N
    std::string finalSnap_;
    bool ranOutSnapTaken_ = false;
    std::string failure_;
    // The pointer tokens: the one being typed, and the keys of its step
    // that the program has not read yet.
    pointer::EditorViewSource view_;
    pointer::PointerTranslator pointer_;
    std::deque<KeyWord> pointerKeys_;
};

}  // namespace host::play
