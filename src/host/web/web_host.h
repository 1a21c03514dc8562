// The web host: the editor in a browser page. The framebuffer goes to a
// canvas, the page's key handler queues PC key words, Ctrl+Break and the
// page's Break button reach the program as a break request, and the
// program's folder lives in the browser's storage.
//
// The program runs as WebAssembly on the page's only thread, so it must
// give the browser its turn: a key wait waits for a promise that the key
// handler resolves, and long work stops now and then for the browser to
// draw and take events. The page never calls into the program while it
// waits; it leaves key words and requests where the program looks for them.
#pragma once

#include "host/host.h"
#include "host/pointer/pointer_keys.h"
#include "host/pointer/pointer_translator.h"
#include "host/pointer/touch_gesture.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::web {

class WebHost final : public Host {
public:
    WebHost();
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    bool openDisplay(FrameView frame, std::string& reason) override;
    void closeDisplay() override;
    bool keyWaiting() override;
    KeyWord takeKey() override;
    void waitForInput(std::chrono::milliseconds limit) override;
    Interrupt takeInterrupt() override;
    void waitedInside() override { callsUntilClock_ = 1; }
    // The page shows console output on its screen, like the window, and
    // someone is always looking at it.
    bool consoleRedirected() override { return false; }
    void writeConsole(std::string_view bytes) override;
    void bell() override;
    void writeDiagnostic(std::string_view line) override;
    void pictureStatus(std::string_view fileName, bool unsaved) override;

    // Where the pointer reads the editor's state, to type the keys it
    // stands for (none between runs: pointer events then type nothing).
    void watchEditor(pointer::EditorViewSource view) { view_ = std::move(view); }
    // The same for the page's copy of the picture when its tab closes.
    const pointer::EditorViewSource& editorView() const { return view_; }

    // Between two runs: the page shows that the run has ended and offers to
    // run again; returns when the user asks for it, with the path of the
    // file to open at the start when the files panel's Open (or the end's
    // "Run again with this picture") asked for one (then at once, without
    // the page's question). Serves Download PNG meanwhile.
    std::optional<std::string> awaitRunAgain();

    // What the page's event handlers write while the program waits or
    // works; the program reads it without a call into the page.
    struct Signals {
        volatile std::uint32_t keysQueued = 0;     // key words wait in the page's queue
        volatile std::uint32_t breakPending = 0;   // Ctrl+Break or the Break button
        volatile std::uint32_t pointerQueued = 0;  // pointer events wait in the page's queue
        volatile std::uint32_t endRequested = 0;   // Open in the files panel: end this run
        volatile std::uint32_t pngRequested = 0;   // Download PNG in the files panel
    };

    // What serves the files panel's Download PNG, in the program's waits.
    void servePng(std::function<void()> serve) { servePng_ = std::move(serve); }

private:
    // Moves the page's queued key words and break request over here.
    void takeInput();
    // The path that the files panel's Open left for the next run, if any.
    std::optional<std::string> takeStartFile();
    // Draws the frame on the canvas when its version moved since the last.
    void drawIfChanged();
    // Long work without a key wait: show the frame and let the browser run.
    void giveTheBrowserItsTurn();
    // What takeInput takes by turns; each says how many it took.
    int takeKeys();
    int takePointer();
    // Is a key there for the program, in the order it was typed or made?
    bool keyAvailable() const;
    // The keys of the pointer's next step, when no key is ahead of it.
    void typePointerStep();
    // A pointer action that starts anew comes after every key queued now.
    void notePointerInput();
    // One pointer event as the page queued it (page_imports.h).
    void takePointerEvent(const double* event);
    // Tells the page which wait the program is in, when that changed.
    void tellWait();

    // Serves a Download PNG that the page asked for, if any.
    void serveRequest();

    Signals signals_;
    std::function<void()> servePng_;
    std::deque<KeyWord> keys_;
    bool breakPending_ = false;
    bool endPending_ = false;
    FrameView frame_;
    bool displayOpen_ = false;
    std::uint32_t drawnVersion_ = 0;
    // The frame as the canvas takes it: 320 x 200 RGBA pixels.
    std::vector<std::uint32_t> rgba_;
    unsigned callsUntilClock_ = 1;
    double lastTurn_ms_ = 0;
    pointer::EditorViewSource view_;
    pointer::PointerTranslator pointer_;
    pointer::TouchGesture touch_{pointer_};
    // The wait the page was last told of.
    pointer::Wait toldWait_ = pointer::Wait::none;
    // How many of the queued keys come before the pointer's next step.
    std::size_t aheadOfPointer_ = 0;
};

}  // namespace host::web
