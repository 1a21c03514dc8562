// SIGINT and SIGTERM as break requests. A signal handler would need a
// global flag; instead both signals are blocked and read from a signalfd,
// which the window host looks at whenever it looks for input. The signals
// are blocked before SDL starts any thread, so every thread leaves them to
// the signalfd.
#pragma once

#include <signal.h>

namespace host::window {

class SignalWatch {
public:
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // Did SIGINT or SIGTERM arrive since the last call? Never blocks.
    bool takeSignal();
    // The descriptor to wait on (readable when a signal waits), or -1.
    int descriptor() const { return fd_; }

private:
    int fd_ = -1;
    sigset_t previousMask_{};
    bool masked_ = false;
};

}  // namespace host::window
