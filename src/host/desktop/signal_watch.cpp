// Blocking the session's signals and reading them back through a
// signalfd, so that Ctrl+C in the terminal, a polite kill and a closed
// terminal end the run through the program's own end (and the rescue of an
// unsaved picture) instead of killing it.
#include "host/desktop/signal_watch.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

namespace host {

SignalWatch::SignalWatch() {
    const sigset_t set = sessionSignals();
    if (pthread_sigmask(SIG_BLOCK, &set, &previousMask_) != 0) {
        return;  // the signals keep their usual effect
    }
    masked_ = true;
    fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

SignalWatch::~SignalWatch() {
    if (fd_ >= 0) {
        // A signal still waiting would strike as soon as the mask goes.
        takeSignal();
        close(fd_);
    }
    if (masked_) {
        pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
    }
}

SessionSignal SignalWatch::takeSignal() {
    if (fd_ < 0) {
        return SessionSignal::none;
    }
    SessionSignal seen = SessionSignal::none;
    signalfd_siginfo info;
    for (;;) {
        const ssize_t got = read(fd_, &info, sizeof info);
        if (got == static_cast<ssize_t>(sizeof info)) {
            if (info.ssi_signo == SIGINT) {
                if (seen == SessionSignal::none) {
                    seen = SessionSignal::interrupt;
                }
            } else {
                seen = SessionSignal::end;
            }
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return seen;
    }
}

}  // namespace host
