// The web host's side of the host interface: when to draw, when to look at
// the page's key queue, and when to give the browser its turn. Drawing is
// lazy (only a changed frame, only before a key wait or at a turn during
// long work) and a key wait suspends the program until the page has input
// for it, so an idle page costs nothing.
#include "host/web/web_host.h"

#include "console/screen/palette.h"
#include "host/tables/cp437.h"
#include "host/web/page_imports.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <optional>

namespace host::web {
namespace {

constexpr int width = 320;
constexpr int height = 200;
// During long work: the clock is read only every so many interrupt checks,
// and the browser gets its turn (to draw, to take a Ctrl+Break) this often.
constexpr unsigned checksPerClockRead = 256;
constexpr double turnInterval_ms = 50;
// The most wheel notches one event turns, as a key script's wheel: token.
constexpr int maxNotches = 1'000'000;
// The numbers of one pointer event (page_imports.h).
constexpr int pointerEventSize = 5;

using TouchClock = pointer::TouchGesture::Clock;

// The page's times (performance.now(), which emscripten_get_now reads too)
// on the clock of a finger's gesture.
TouchClock::time_point timePoint(double page_ms) {
    return TouchClock::time_point{std::chrono::duration_cast<TouchClock::duration>(
        std::chrono::duration<double, std::milli>(page_ms))};
}

void say(void (*to)(const char*, int), std::string_view cp437Text) {
    const std::string text = utf8FromCp437(cp437Text);
    to(text.data(), static_cast<int>(text.size()));
}

}  // namespace

// The page writes the words by their place (bridge_keys.js).
static_assert(offsetof(WebHost::Signals, keysQueued) == 0 &&
              offsetof(WebHost::Signals, breakPending) == 4 &&
              offsetof(WebHost::Signals, pointerQueued) == 8 &&
              offsetof(WebHost::Signals, endRequested) == 12 &&
              offsetof(WebHost::Signals, pngRequested) == 16);

WebHost::WebHost() : rgba_(width * height), lastTurn_ms_(emscripten_get_now()) {
    zebo_page_attach(&signals_.keysQueued, this);
}

bool WebHost::openDisplay(FrameView frame, std::string&) {
    frame_ = frame;
    if (!displayOpen_) {
        displayOpen_ = true;
        zebo_page_open_display();
    }
    drawnVersion_ = *frame.version - 1;  // the first wait draws it
    return true;
}

void WebHost::closeDisplay() {
    displayOpen_ = false;
    frame_ = {};
    zebo_page_close_display();
}

void WebHost::takeInput() {
    if (signals_.breakPending != 0) {
        signals_.breakPending = 0;
        breakPending_ = true;
    }
    if (signals_.endRequested != 0) {
        signals_.endRequested = 0;
        endPending_ = true;
    }
    // Key words and pointer events by turns, as they were queued.
    while (takeKeys() + takePointer() > 0) {
    }
}

int WebHost::takeKeys() {
    int all = 0;
    while (signals_.keysQueued != 0) {
        std::array<std::uint16_t, 256> words;  // the page fills as many as it says
        const int taken = zebo_page_take_keys(words.data(), static_cast<int>(words.size()));
        for (int i = 0; i < taken; ++i) {
            const std::uint16_t word = words[static_cast<std::size_t>(i)];
            keys_.push_back(KeyWord{static_cast<std::uint8_t>(word & 0xFF),
                                    static_cast<std::uint8_t>(word >> 8)});
        }
        all += taken;
        if (taken == 0) {
            break;
        }
    }
    return all;
}

int WebHost::takePointer() {
    int all = 0;
    while (signals_.pointerQueued != 0) {
        constexpr int capacity = 64;
        std::array<double, pointerEventSize * capacity> events;  // as many as the page says
        const int taken = zebo_page_take_pointer(events.data(), capacity);
        for (int i = 0; i < taken; ++i) {
            takePointerEvent(events.data() + pointerEventSize * i);
        }
        all += taken;
        if (taken == 0) {
            break;
        }
    }
    return all;
}

void WebHost::takePointerEvent(const double* event) {
    // The page sends whole numbers; anything else it could not mean.
    const auto whole = [](double value, int low, int high) {
        return std::isfinite(value) ? static_cast<int>(std::clamp<double>(value, low, high)) : 0;
    };
    const int x = whole(event[2], -1, pointer::screenWidth);
    const int y = whole(event[3], -1, pointer::screenHeight);
    const TouchClock::time_point at = timePoint(event[4]);
    // A finger's number is the page's pointerId, a whole number too.
    const std::int64_t finger = whole(event[1], INT_MIN, INT_MAX);
    notePointerInput();
    switch (whole(event[0], -1, 7)) {
    case 0:
        pointer_.down(static_cast<pointer::Action>(whole(event[1], 0, 2)), x, y);
        break;
    case 1:
        pointer_.move(x, y);
        break;
    case 2:
        pointer_.wheel(whole(event[2], -maxNotches, maxNotches));
        break;
    case 3:
        touch_.down(finger, x, y, at);
        break;
    case 4:
        touch_.move(finger, x, y, at);
        break;
    case 5:
        touch_.up(finger, at);
        break;
    case 6:
        touch_.reset();  // the browser took the finger for itself
        break;
    default:
        break;  // nothing the page would send
    }
}

void WebHost::notePointerInput() {
    if (!pointer_.pending()) {
        aheadOfPointer_ = keys_.size();
    }
}

bool WebHost::keyAvailable() const {
    // Keys typed after a pointer action still to be typed wait behind it.
    return pointer_.pending() ? aheadOfPointer_ > 0 : !keys_.empty();
}

void WebHost::typePointerStep() {
    notePointerInput();
    touch_.expire(timePoint(emscripten_get_now()));
    if (aheadOfPointer_ > 0 || !pointer_.pending()) {
        return;
    }
    // Its keys go before the keys typed after it.
    const std::vector<KeyWord> keys = pointer_.nextKeys(view_ ? view_() : pointer::EditorView{});
    keys_.insert(keys_.begin(), keys.begin(), keys.end());
    aheadOfPointer_ = keys.size();
}

bool WebHost::keyWaiting() {
    if (!keyAvailable()) {
        takeInput();
    }
    return keyAvailable();
}

KeyWord WebHost::takeKey() {
    if (!keyAvailable()) {
        takeInput();
    }
    if (!keyAvailable()) {
        return {};
    }
    const KeyWord word = keys_.front();
    keys_.pop_front();
    if (aheadOfPointer_ > 0) {
        --aheadOfPointer_;
    }
    return word;
}

void WebHost::serveRequest() {
    if (signals_.pngRequested != 0) {
        signals_.pngRequested = 0;
        if (servePng_) {
            servePng_();
        }
    }
}

void WebHost::waitForInput(std::chrono::milliseconds limit) {
    drawIfChanged();
    // A save is in the browser's storage before the next key is taken.
    zebo_page_sync_files();
    serveRequest();
    takeInput();
    // Pointer events become keys here, where the program waits with none.
    typePointerStep();
    if (!keyAvailable() && !breakPending_ && !endPending_) {
        int limit_ms = limit == noWaitLimit
                           ? -1
                           : static_cast<int>(std::clamp<long long>(limit.count(), 0, INT_MAX));
        // A finger held still erases at its deadline: the wait ends then.
        if (const std::optional<TouchClock::time_point> still = touch_.deadline()) {
            const double until_ms = std::ceil(
                std::chrono::duration<double, std::milli>(still->time_since_epoch()).count() -
                emscripten_get_now());
            const int touch_ms = static_cast<int>(std::clamp<double>(until_ms, 0, INT_MAX));
            limit_ms = limit_ms < 0 ? touch_ms : std::min(limit_ms, touch_ms);
        }
        tellWait();
        zebo_page_wait(limit_ms);
        takeInput();
        typePointerStep();
    }
    // The work for what ended the wait starts now.
    lastTurn_ms_ = emscripten_get_now();
}

Interrupt WebHost::takeInterrupt() {
    if (signals_.breakPending != 0 || signals_.endRequested != 0) {
        takeInput();
    }
    if (--callsUntilClock_ == 0) {
        callsUntilClock_ = checksPerClockRead;
        if (emscripten_get_now() - lastTurn_ms_ >= turnInterval_ms) {
            giveTheBrowserItsTurn();
        }
    }
    if (breakPending_) {
        breakPending_ = false;
        return Interrupt::breakRequest;
    }
    if (endPending_) {
        // Ends the run as a closed window does: the picture is kept first.
        endPending_ = false;
        return Interrupt::closeRequest;
    }
    return Interrupt::none;
}

void WebHost::giveTheBrowserItsTurn() {
    drawIfChanged();
    zebo_page_yield();
    lastTurn_ms_ = emscripten_get_now();
    if (signals_.breakPending != 0 || signals_.endRequested != 0) {
        takeInput();
    }
}

void WebHost::drawIfChanged() {
    if (!displayOpen_ || *frame_.version == drawnVersion_) {
        return;
    }
    drawnVersion_ = *frame_.version;
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::uint8_t* rgb = frame_.palette + 3 * i;
        colours[i] = console::widenComponent(rgb[0]) | console::widenComponent(rgb[1]) << 8 |
                     console::widenComponent(rgb[2]) << 16 | 0xFF000000u;
    }
    for (std::size_t i = 0; i < rgba_.size(); ++i) {
        rgba_[i] = colours[frame_.pixels[i]];
    }
    zebo_page_draw(rgba_.data());
}

void WebHost::writeConsole(std::string_view bytes) {
    // What the screen shows comes here too, as a copy for a log; the page
    // has none, and only says what no screen could show.
    if (!displayOpen_) {
        say(zebo_page_console, bytes);
    }
}

void WebHost::bell() {
    zebo_page_bell();
}

void WebHost::writeDiagnostic(std::string_view line) {
    zebo_page_diagnostic(line.data(), static_cast<int>(line.size()));
}

void WebHost::pictureStatus(std::string_view fileName, bool unsaved) {
    zebo_page_picture_status(fileName.data(), static_cast<int>(fileName.size()), unsaved ? 1 : 0);
}

void WebHost::tellWait() {
    const pointer::Wait wait = view_ ? view_().wait : pointer::Wait::none;
    if (wait != toldWait_) {
        toldWait_ = wait;
        zebo_page_waiting(static_cast<int>(wait));
    }
}

std::optional<std::string> WebHost::awaitRunAgain() {
    zebo_page_sync_files();
    toldWait_ = pointer::Wait::none;
    zebo_page_waiting(static_cast<int>(pointer::Wait::none));
    // A file to open from the files panel starts the next run at once;
    // otherwise the page waits for "Run again" (or such a file).
    std::optional<std::string> start = takeStartFile();
    if (!start) {
        serveRequest();
        while (zebo_page_await_run_again() == 0) {
            serveRequest();
        }
        start = takeStartFile();
    }
    // Keys typed at the end screen belong to no run.
    takeInput();
    keys_.clear();
    pointer_.clear();
    touch_.reset();
    breakPending_ = false;
    endPending_ = false;
    lastTurn_ms_ = emscripten_get_now();
    return start;
}

std::optional<std::string> WebHost::takeStartFile() {
    std::array<char, 8192> path{};
    const int length = zebo_page_take_start_file(path.data(), static_cast<int>(path.size()));
    if (length < 0 || length > static_cast<int>(path.size())) {
        return std::nullopt;
    }
    return std::string(path.data(), static_cast<std::size_t>(length));
}

}  // namespace host::web
