// The play host: a key script stands in for the keyboard. Snap and break
// tokens act only where the program waits for a key, so a script says
// exactly which screen it wants and where a break lands.
#include "host/play/play_host.h"

#include "host/snapshot.h"

namespace host::play {

using Kind = ScriptEvent::Kind;

PlayHost::PlayHost(std::vector<ScriptEvent> events, std::ostream& console,
                   std::ostream& diagnostics)
    : events_(std::move(events)), console_(console), diagnostics_(diagnostics) {
    // A Ctrl+Break:N before any key counts from the very first step.
    if (!events_.empty() && events_.front().kind == Kind::breakAfter) {
        checksUntilBreak_ = events_.front().count;
        next_ = 1;
    }
}

bool PlayHost::openDisplay(FrameView frame, std::string&) {
    frame_ = frame;
    return true;
}

void PlayHost::closeDisplay() {}

bool PlayHost::keyWaiting() {
    // Keys behind a pending break, a Ctrl+Break:N or a snap wait their turn.
    return !breakPending_ && checksUntilBreak_ == 0 && next_ < events_.size() &&
           events_[next_].kind == Kind::key;
}

KeyWord PlayHost::takeKey() {
    if (!keyWaiting()) {
        return {};
    }
    KeyWord word = events_[next_].key;
    ++next_;
    // A Ctrl+Break:N right behind this key starts counting at once.
    if (next_ < events_.size() && events_[next_].kind == Kind::breakAfter) {
        checksUntilBreak_ = events_[next_].count;
        ++next_;
    }
    return word;
}

void PlayHost::takeWaitTokens() {
    while (next_ < events_.size() && !breakPending_ && checksUntilBreak_ == 0) {
        const ScriptEvent& event = events_[next_];
        if (event.kind == Kind::key) {
            return;
        }
        ++next_;
        switch (event.kind) {
        case Kind::snap:
            snapNow(event.path);
            break;
        case Kind::breakAtWait:
            breakPending_ = true;
            break;
        case Kind::breakAfter:
            checksUntilBreak_ = event.count;
            break;
        case Kind::key:
            break;
        }
    }
}

void PlayHost::waitForInput(std::chrono::milliseconds) {
    // No time passes in a script: the limit changes nothing.
    if (breakPending_ || checksUntilBreak_ != 0) {
        return;  // the next statement check acts, or goes on counting
    }
    takeWaitTokens();
    if (!breakPending_ && checksUntilBreak_ == 0 && next_ >= events_.size()) {
        ranOut_ = true;
    }
}

Interrupt PlayHost::takeInterrupt() {
    if (ranOut_) {
        return Interrupt::stopRequest;
    }
    if (breakPending_) {
        breakPending_ = false;
        return Interrupt::breakRequest;
    }
    if (checksUntilBreak_ != 0 && --checksUntilBreak_ == 0) {
        return Interrupt::breakRequest;
    }
    return Interrupt::none;
}

void PlayHost::writeConsole(std::string_view bytes) {
    console_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    console_.flush();
}

void PlayHost::bell() {
    writeConsole("\a");
}

void PlayHost::writeDiagnostic(std::string_view line) {
    diagnostics_ << line << '\n';
    diagnostics_.flush();
}

bool PlayHost::snapNow(const std::string& path) {
    std::string reason;
    if (writeSnapshot(path, frame_, reason)) {
        return true;
    }
    if (failure_.empty()) {
        failure_ = reason;
    }
    return false;
}

}  // namespace host::play
