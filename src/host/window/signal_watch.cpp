// Blocking SIGINT and SIGTERM and reading them back through a signalfd, so
// that Ctrl+C in the terminal and a polite kill end the run through the
// break report instead of killing the program with the picture unsaved.
#include "host/window/signal_watch.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

namespace host::window {
namespace {

sigset_t watchedSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

SignalWatch::SignalWatch() {
    const sigset_t set = watchedSignals();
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

bool SignalWatch::takeSignal() {
    if (fd_ < 0) {
        return false;
    }
    bool arrived = false;
    signalfd_siginfo info;
    for (;;) {
        const ssize_t got = read(fd_, &info, sizeof info);
        if (got == static_cast<ssize_t>(sizeof info)) {
            arrived = true;
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return arrived;
    }
}

}  // namespace host::window
