// The play host: a key script stands in for the keyboard. Snap and break
// tokens act only where the program waits for a key, so a script says
// exactly which screen it wants and where a break lands. The script is
// read one event ahead of the program, never more, so its memory stays the
// same however long it is.
#include "host/play/play_host.h"

#include "host/desktop/snapshot.h"

namespace host::play {

using Kind = ScriptEvent::Kind;

namespace {

// The signals are looked at only every so many statement checks: a read of
// the signal descriptor costs far more than a check.
constexpr unsigned checksPerSignalLook = 256;

}  // namespace

PlayHost::PlayHost(ScriptEvents& events, std::ostream& console, std::ostream& diagnostics,
                   SignalWatch* signals)
    : events_(&events), console_(console), diagnostics_(diagnostics), signals_(signals) {
    start();
}

PlayHost::PlayHost(std::vector<ScriptEvent> events, std::ostream& console,
                   std::ostream& diagnostics)
    : ownEvents_(std::make_unique<EventList>(std::move(events))),
      events_(ownEvents_.get()),
      console_(console),
      diagnostics_(diagnostics),
      signals_(nullptr) {
    start();
}

void PlayHost::start() {
    // A Ctrl+Break:N before any key counts from the very first step.
    if (const ScriptEvent* first = peek(); first != nullptr && first->kind == Kind::breakAfter) {
        checksUntilBreak_ = first->count;
        consume();
    }
}

const ScriptEvent* PlayHost::peek() {
    if (!ahead_ && !scriptDone_) {
        ScriptEvent event;
        switch (events_->next(event)) {
        case ScriptEvents::Outcome::event:
            ahead_ = std::move(event);
            break;
        case ScriptEvents::Outcome::end:
            scriptDone_ = true;
            break;
        case ScriptEvents::Outcome::error:
            // The run stops at the next key wait, as at the script's end;
            // the error is reported when the run is over.
            scriptDone_ = true;
            scriptFailed_ = true;
            break;
        case ScriptEvents::Outcome::interrupted:
            scriptDone_ = true;
            takeSignals();
            breakPending_ = true;
            break;
        }
    }
    return ahead_ ? &*ahead_ : nullptr;
}

bool PlayHost::openDisplay(FrameView frame, std::string&) {
    frame_ = frame;
    return true;
}

void PlayHost::closeDisplay() {}

bool PlayHost::nextKnown() {
    return ahead_ || scriptDone_ || events_->ready();
}

bool PlayHost::keyWaiting() {
    // Keys behind a pending break, a Ctrl+Break:N or a snap wait their turn;
    // a key still on its way through a pipe is not waiting yet.
    if (breakPending_ || checksUntilBreak_ != 0) {
        return false;
    }
    // A pointer token's keys come first; its next step is made at a wait.
    if (!pointerKeys_.empty()) {
        return true;
    }
    if (pointer_.pending() || !nextKnown()) {
        return false;
    }
    const ScriptEvent* next = peek();
    return next != nullptr && next->kind == Kind::key && !breakPending_;
}

KeyWord PlayHost::takeKey() {
    if (!keyWaiting()) {
        return {};
    }
    if (!pointerKeys_.empty()) {
        const KeyWord word = pointerKeys_.front();
        pointerKeys_.pop_front();
        // The last key of a pointer token is the key before what follows it.
        if (pointerKeys_.empty() && !pointer_.pending()) {
            countBreakBehindKey();
        }
        return word;
    }
    const KeyWord word = ahead_->key;
    consume();
    countBreakBehindKey();
    return word;
}

void PlayHost::countBreakBehindKey() {
    // A Ctrl+Break:N right behind this key starts counting at once (when
    // it has come; one that comes later through a pipe counts from then).
    if (nextKnown()) {
        if (const ScriptEvent* next = peek(); next != nullptr && next->kind == Kind::breakAfter) {
            checksUntilBreak_ = next->count;
            consume();
        }
    }
}

void PlayHost::takeWaitTokens() {
    while (!breakPending_ && checksUntilBreak_ == 0 && pointerKeys_.empty()) {
        if (pointer_.pending()) {
            // The next step of a pointer token, from the state the editor
            // is in now; steps that type nothing pass at this same wait.
            const std::vector<KeyWord> keys =
                pointer_.nextKeys(view_ ? view_() : pointer::EditorView{});
            pointerKeys_.assign(keys.begin(), keys.end());
            continue;
        }
        if (!nextKnown()) {
            return;
        }
        const ScriptEvent* event = peek();
        if (event == nullptr || event->kind == Kind::key) {
            return;
        }
        const ScriptEvent taken = *event;
        consume();
        switch (taken.kind) {
        case Kind::snap:
            snapNow(taken.path);
            break;
        case Kind::breakAtWait:
            breakPending_ = true;
            break;
        case Kind::breakAfter:
            checksUntilBreak_ = taken.count;
            break;
        case Kind::pointer:
            pointer_.take(taken.pointer);
            break;
        case Kind::key:
            break;
        }
    }
}

void PlayHost::waitForInput(std::chrono::milliseconds limit) {
    if (breakPending_ || checksUntilBreak_ != 0) {
        return;  // the next statement check acts, or goes on counting
    }
    takeWaitTokens();
    if (breakPending_ || checksUntilBreak_ != 0 || !pointerKeys_.empty()) {
        return;
    }
    if (!nextKnown()) {
        // The script is still being written into a pipe: wait for it (or
        // a signal), but no longer than the program asked. A script that
        // is all there waits for nothing: no time passes in it.
        events_->wait(limit);
        return;
    }
    if (peek() == nullptr && !breakPending_) {
        ranOut_ = true;
        // The screen of this wait, as a snap: here would take it: with the
        // line editor's cursor mark and everything else the end sequence
        // takes away.
        if (!scriptFailed_ && !finalSnap_.empty() && !ranOutSnapTaken_) {
            ranOutSnapTaken_ = true;
            snapNow(finalSnap_);
        }
    }
}

Interrupt PlayHost::takeInterrupt() {
    if (signals_ != nullptr && --checksUntilSignals_ == 0) {
        checksUntilSignals_ = checksPerSignalLook;
        takeSignals();
    }
    if (breakPending_) {
        breakPending_ = false;
        return Interrupt::breakRequest;
    }
    if (ranOut_) {
        return Interrupt::stopRequest;
    }
    if (checksUntilBreak_ != 0 && --checksUntilBreak_ == 0) {
        return Interrupt::breakRequest;
    }
    return Interrupt::none;
}

void PlayHost::takeSignals() {
    // Every one of the session's signals ends a play run as a break: there
    // is nobody at a key wait to tell a break from the end of the session.
    if (signals_ != nullptr && signals_->takeSignal() != SessionSignal::none) {
        breakPending_ = true;
    }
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

void PlayHost::snapAtEnd() {
    if (!finalSnap_.empty() && !ranOutSnapTaken_ && !scriptFailed_) {
        snapNow(finalSnap_);
    }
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
