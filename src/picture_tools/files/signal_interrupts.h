// Ctrl+C, SIGTERM and SIGHUP for the picture tools: held back while the
// tools run and looked for between steps, so that an interrupted tool first
// removes the file it was writing and then ends by the signal as any other
// command would.
//
// The signals are blocked, not caught: no handler and no flag outside this
// object. Work that can wait (a pipe, a slow device) waits in short slices
// and looks again, so an interrupt is always seen.
#pragma once

#include "host/interrupt.h"

#include <signal.h>

namespace picture_tools {

class SignalInterrupts final : public host::InterruptSource {
public:
    // Blocks the three signals in the calling thread, and so in every
    // thread that it starts afterwards.
    SignalInterrupts();
    // Unblocks them: a signal that came meanwhile is delivered now and ends
    // the process as it would have at once.
    ~SignalInterrupts() override;
    SignalInterrupts(const SignalInterrupts&) = delete;
    SignalInterrupts& operator=(const SignalInterrupts&) = delete;

    // breakRequest for Ctrl+C, endRequest for SIGTERM and SIGHUP; the
    // signal stays pending, so every later look sees it too.
    host::Interrupt takeInterrupt() override;
    // Every look reads the pending signals; there is nothing to bring on.
    void waitedInside() override {}

private:
    sigset_t oldMask_{};
    bool blocked_ = false;
};

}  // namespace picture_tools
