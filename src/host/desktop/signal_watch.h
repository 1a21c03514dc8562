// The session's signals, for both hosts: SIGINT (Ctrl+C in the terminal),
// SIGTERM (a polite kill, shutdown) and SIGHUP (logout, a closed
// terminal). A signal handler would need a global flag; instead the
// signals are blocked and read from a signalfd, which a host looks at
// whenever it looks for input, and can wait on beside its other
// descriptors. The window host makes this before SDL starts any thread, so
// every thread leaves the signals to the signalfd.
#pragma once

#include <signal.h>

namespace host {

// The three signals, as a set to block or to watch. Inline, so that the
// picture tools, which block them too, need nothing else of the hosts.
inline sigset_t sessionSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// What the signals that came since the last look ask for.
enum class SessionSignal {
    none,
    interrupt,  // SIGINT
    end,        // SIGTERM or SIGHUP; wins over an interrupt that came too
};

class SignalWatch {
public:
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // Takes every signal that came since the last call. Never blocks.
    SessionSignal takeSignal();
    // The descriptor to wait on (readable when a signal waits), or -1 when
    // the signals could not be watched and keep their usual effect.
    int descriptor() const { return fd_; }

private:
    int fd_ = -1;
    sigset_t previousMask_{};
    bool masked_ = false;
};

}  // namespace host
