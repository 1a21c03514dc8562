// The window host's side of the host interface: when to present, when to
// look at the keyboard and the signals, where console output goes, and
// what the title says. Presenting is lazy (only a changed picture, only
// before the program waits or at most about 60 times a second during long
// work) and waiting blocks with a short timeout, so an idle editor uses no
// processor time to speak of.
#include "host/window/window_host.h"

#include "host/window/pictures_folder.h"
#include "host/window/screenshot_file.h"
#include "host/window/window_display.h"
#include "host/window/window_title.h"

#include <SDL.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace host::window {
namespace {

using Clock = std::chrono::steady_clock;

// How long one wait blocks before it looks at the signals again.
constexpr int waitSlice_ms = 100;
// During long work the clock is read only every so many interrupt checks,
// and the window is looked after at most this often. A check that follows
// a wait inside a console operation (a save to a slow pipe) reads the
// clock at once, so a signal or a lost display never waits for hundreds of
// such waits.
constexpr unsigned checksPerClockRead = 256;
constexpr auto workCheckInterval = std::chrono::milliseconds(16);

// Reads the clock into a time point when it goes out of scope, so that the
// function it guards notes when it returned, whichever way it returns.
class TimeOnReturn {
public:
    explicit TimeOnReturn(Clock::time_point& when) : when_(when) {}
    ~TimeOnReturn() { when_ = Clock::now(); }
    TimeOnReturn(const TimeOnReturn&) = delete;
    TimeOnReturn& operator=(const TimeOnReturn&) = delete;

private:
    Clock::time_point& when_;
};

bool standardOutputRedirected() {
    struct stat status {};
    if (fstat(STDOUT_FILENO, &status) != 0) {
        return false;
    }
    return S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode);
}

bool tracingPresents() {
    const char* value = std::getenv("ZEBO_TRACE_PRESENT");
    return value != nullptr && std::string_view(value) == "1";
}

}  // namespace

WindowOptions windowOptions(const WindowSettings& settings) {
    WindowOptions options;
    options.scale = settings.scale.value_or(0);
    options.fullscreen = settings.fullscreen.value_or(false);
    options.tallPixels = settings.tallPixels.value_or(false);
    options.screenshotScale = settings.screenshotScale.value_or(1);
    return options;
}

WindowHost::BrokenPipesIgnored::BrokenPipesIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    changed_ = sigaction(SIGPIPE, &ignore, &previous_) == 0;
}

WindowHost::BrokenPipesIgnored::~BrokenPipesIgnored() {
    if (changed_) {
        sigaction(SIGPIPE, &previous_, nullptr);
    }
}

WindowHost::VideoSession::VideoSession() {
    // The session's signals are the signal watch's; SDL would turn them
    // into a quit event of its own.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error_ = SDL_GetError();
        return;
    }
    // With no display SDL falls back to drivers that draw into memory; a
    // window nobody can see is no display, unless someone asked for one.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view name = driver != nullptr ? driver : "";
    if ((name == "offscreen" || name == "dummy") && std::getenv("SDL_VIDEODRIVER") == nullptr) {
        error_ =
            "no display found (SDL offers only its \"" + std::string(name) + "\" video driver)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    ready_ = true;
    // The pointer is turned into keys; the system's pointer stays visible.
    SDL_ShowCursor(SDL_ENABLE);
}

WindowHost::VideoSession::~VideoSession() {
    // With the display gone, SDL's ending would talk to it over a second
    // connection that nobody watches, and Xlib would end the program there.
    if (!abandoned_) {
        SDL_Quit();
    }
}

WindowHost::WindowHost(WindowOptions options)
    : options_(options),
      copyConsole_(standardOutputRedirected()),
      trace_(tracingPresents()),
      lastWorkCheck_(Clock::now()) {}

WindowHost::~WindowHost() = default;

bool WindowHost::openDisplay(FrameView frame, std::string& reason) {
    if (display_) {
        display_->show(frame);
        frame_ = frame;
        return true;
    }
    std::string note;
    if (video_.ready()) {
        display_ = WindowDisplay::open(frame, options_, reason, note);
    } else {
        reason = video_.error();
    }
    if (!note.empty()) {
        writeDiagnostic(note);
    }
    if (!display_) {
        writeDiagnostic("zebo: cannot open the window: " + reason);
        return false;
    }
    frame_ = frame;
    refreshTitle();
    presentIfStale("open");
    return true;
}

void WindowHost::closeDisplay() {
    if (displayLost()) {
        video_.abandon();
    }
    display_.reset();
    frame_ = {};
    translator_.reset();
    pointer_.clear();
    touch_.reset();
    strokeButton_ = 0;
}

bool WindowHost::inputPending() const {
    return keyAvailable() || breakPending_ || closePending_ || endPending_ || displayLost();
}

bool WindowHost::displayLost() const {
    return display_ && display_->lost();
}

bool WindowHost::keyAvailable() const {
    // Keys typed after a pointer action that is still to be typed wait
    // behind its keys, which come at the next key wait.
    return pointer_.pending() ? aheadOfPointer_ > 0 : !keys_.empty();
}

bool WindowHost::keyWaiting() {
    if (!keyAvailable()) {
        takeEvents(0);
    }
    return keyAvailable();
}

KeyWord WindowHost::takeKey() {
    if (!keyAvailable()) {
        takeEvents(0);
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

void WindowHost::waitForInput(std::chrono::milliseconds limit) {
    // The work for what ended the wait starts when the wait ends: a frame
    // goes out during that work only after a whole interval of it, not at
    // the first look at the clock because the last one was before the wait.
    const TimeOnReturn workStarts(lastWorkCheck_);
    takeEvents(0);
    takeSignals();
    typePointerStep();
    presentIfStale("wait");
    if (inputPending()) {
        return;
    }
    if (!display_) {
        // Nothing to show and no window to type into: only a signal can
        // come.
        pollfd watched{signals_.descriptor(), POLLIN, 0};
        if (watched.fd >= 0) {
            poll(&watched, 1, waitSlice_ms);
        }
        takeSignals();
        return;
    }
    Clock::time_point deadline =
        Clock::now() + std::min(limit, std::chrono::milliseconds(waitSlice_ms));
    // A finger held still erases at its deadline: the wait ends then.
    if (const std::optional<Clock::time_point> still = touch_.deadline()) {
        deadline = std::min(deadline, *still);
    }
    for (;;) {
        const auto remaining =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (remaining <= 0) {
            typePointerStep();
            return;
        }
        takeEvents(static_cast<int>(remaining));
        takeSignals();
        typePointerStep();
        if (inputPending()) {
            return;
        }
        presentIfStale("wait");  // uncovered or resized while waiting
        expireEvent(Clock::now());
    }
}

Interrupt WindowHost::takeInterrupt() {
    if (--callsUntilClock_ == 0) {
        callsUntilClock_ = checksPerClockRead;
        checkDuringWork();
    }
    if (displayLost()) {
        // Every check from here on says so, until the run has ended.
        if (!lostReported_) {
            lostReported_ = true;
            writeDiagnostic("zebo: the display went away: " + display_->lostReason());
        }
        return Interrupt::displayLost;
    }
    if (endPending_) {
        endPending_ = false;
        return Interrupt::endRequest;
    }
    if (breakPending_) {
        breakPending_ = false;
        return Interrupt::breakRequest;
    }
    if (closePending_) {
        closePending_ = false;
        return Interrupt::closeRequest;
    }
    return Interrupt::none;
}

void WindowHost::waitedInside() {
    callsUntilClock_ = 1;
}

void WindowHost::checkDuringWork() {
    const Clock::time_point now = Clock::now();
    if (now - lastWorkCheck_ < workCheckInterval) {
        return;
    }
    lastWorkCheck_ = now;
    takeEvents(0);
    takeSignals();
    // Where a present is slow (a large window drawn in software), long
    // work still gets at least four fifths of the time.
    if (now - lastPresent_ >= 4 * lastPresentCost_) {
        presentIfStale("work");
    }
    expireEvent(now);
}

void WindowHost::takeSignals() {
    switch (signals_.takeSignal()) {
    case SessionSignal::none:
        break;
    case SessionSignal::interrupt:
        breakPending_ = true;
        break;
    case SessionSignal::end:
        endPending_ = true;
        break;
    }
}

void WindowHost::presentIfStale(std::string_view where) {
    if (!display_ || displayLost() || !display_->stale()) {
        return;
    }
    const Clock::time_point start = Clock::now();
    display_->present();
    lastPresent_ = Clock::now();
    lastPresentCost_ = lastPresent_ - start;
    if (trace_) {
        trace("presented", where);
    }
}

void WindowHost::trace(std::string_view what, std::string_view detail) const {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(stderr, "zebo: %.*s %.*s %lld.%09ld\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(detail.size()), detail.data(), static_cast<long long>(now.tv_sec),
                 now.tv_nsec);
}

void WindowHost::runCommand(KeyCommand command) {
    switch (command) {
    case KeyCommand::none:
        break;
    case KeyCommand::breakRequest:
        breakPending_ = true;
        break;
    case KeyCommand::toggleFullscreen:
        if (display_) {
            display_->toggleFullscreen();
            if (trace_) {
                trace("fullscreen", "toggled");
            }
        }
        break;
    case KeyCommand::screenshot:
        saveScreenshot();
        break;
    }
}

void WindowHost::saveScreenshot() {
    if (!display_ || frame_.pixels == nullptr) {
        return;
    }
    const std::string folder = picturesFolder(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME"));
    const Screenshot shot =
        window::saveScreenshot(folder, frame_, options_.screenshotScale, std::time(nullptr));
    if (shot.saved) {
        writeDiagnostic("zebo: screenshot saved as " + shot.path);
    } else {
        writeDiagnostic("zebo: cannot save the screenshot: " + shot.reason);
    }
}

void WindowHost::refreshTitle() {
    if (!display_) {
        return;
    }
    if (!event_.empty() && Clock::now() >= eventEnds_) {
        event_.clear();
    }
    display_->setTitle(windowTitle(fileName_, unsaved_, event_));
}

void WindowHost::expireEvent(Clock::time_point now) {
    // The title drops the event itself once its time is up.
    if (display_ && !event_.empty() && now >= eventEnds_) {
        refreshTitle();
    }
}

namespace {

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;  // nowhere to say it
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

void WindowHost::writeConsole(std::string_view bytes) {
    // What the window shows goes to a log or pipe as well; to a terminal
    // only while there is no window to show it.
    if (!display_ || copyConsole_) {
        writeAll(STDOUT_FILENO, bytes);
    }
}

void WindowHost::writeDiagnostic(std::string_view line) {
    std::string text(line);
    text += '\n';
    writeAll(STDERR_FILENO, text);
    // Everything said here is news for the user (a rescued picture, a
    // screenshot): the title shows it for a while.
    if (display_) {
        event_ = std::string(titleEvent(line));
        eventEnds_ = Clock::now() + titleEventTime;
        refreshTitle();
    }
}

void WindowHost::pictureStatus(std::string_view fileName, bool unsaved) {
    fileName_ = fileName;
    unsaved_ = unsaved;
    refreshTitle();
}

void WindowHost::bell() {
    if (trace_) {
        trace("bell", "rung");
    }
    bell_.ring();
}

}  // namespace host::window
