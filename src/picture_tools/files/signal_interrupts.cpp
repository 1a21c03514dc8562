// Blocking the interrupt signals for the time the tools run.
#include "picture_tools/files/signal_interrupts.h"

#include "host/desktop/signal_watch.h"

#include <pthread.h>

namespace picture_tools {

SignalInterrupts::SignalInterrupts() {
    const sigset_t set = host::sessionSignals();
    // oldMask_ holds the earlier mask only if this call succeeded, so blocked_ records that and
    // the destructor restores nothing after a failure.
    blocked_ = pthread_sigmask(SIG_BLOCK, &set, &oldMask_) == 0;
}

SignalInterrupts::~SignalInterrupts() {
    if (blocked_) {
        (void)pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
    }
}

// sigpending only looks and takes nothing off the pending set. A failed look counts as no
// interrupt, and SIGINT is tested first, so it wins when SIGTERM is pending too.
host::Interrupt SignalInterrupts::takeInterrupt() {
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) != 0) {
        return host::Interrupt::none;
    }
    if (sigismember(&pending, SIGINT) == 1) {
        return host::Interrupt::breakRequest;
    }
    if (sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGHUP) == 1) {
        return host::Interrupt::endRequest;
    }
    return host::Interrupt::none;
}

}  // namespace picture_tools
