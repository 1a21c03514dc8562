// Run control: where the program stands, the break request, and the three
// ways a run ends (a fatal error, a break, an orderly end).
//
// Every end is thrown as RunEnd and unwinds to finishRun (program_end.h),
// which writes the report and runs the end sequence; nothing calls exit()
// deep inside, so a whole session can run inside one test process and the
// open file is always closed on the way out.
#pragma once

#include "console/run/run_errors.h"
#include "host/interrupt.h"

#include <string>
#include <string_view>

namespace console {

enum class EndReason {
    quit,          // the menu's quit: orderly, nothing written
    fatal,         // a run-time error or fatal condition: report, key wait
    breakRequest,  // Ctrl+Break or Ctrl+C at the line editor: "*Break*"
    windowClosed,  // the user closed the window: orderly, like quit
    hostStopped,   // the host ended the run (a key script ran out)
    sessionEnded,  // SIGTERM or SIGHUP: at once, no report, no key wait
    displayLost,   // the display went away: as sessionEnded
};

struct RunEnd {
    EndReason reason = EndReason::quit;
    std::string message;  // for fatal: the report's message
    CallSite site;        // for fatal: where it was raised
};

class RunControl {
public:
    explicit RunControl(host::InterruptSource& host) : host_(host) {}

    // Runs before every step of the program: records where the program
    // stands (the call site that a fatal report quotes) and acts on a break
    // request or a closed window.
    void statementCheck(CallSite site) {
        site_ = site;
        checkInterrupt();
    }
    // The same check without moving the call site, for long work inside one
    // console operation (reading a file that never ends).
    void checkInterrupt() {
        host::Interrupt request = host_.takeInterrupt();
        if (request != host::Interrupt::none) {
            interrupted(request);
        }
    }
    // The check after one wait slice on a pipe or a device.
    void checkInterruptAfterWait() {
        host_.waitedInside();
        checkInterrupt();
    }

    CallSite site() const { return site_; }

    // Where the requests come from, for work that looks for them itself
    // and stops on one (decoding an image); the request it took is then
    // acted on with interrupted().
    host::InterruptSource& interrupts() const { return host_; }

    [[noreturn]] void fatalError(int number) const;
    [[noreturn]] void breakRequest() const;
    [[noreturn]] void endProgram() const;
    // Ends the run as the request asks (none and stopRequest: the host
    // stopped it).
    [[noreturn]] void interrupted(host::Interrupt request) const;

private:
    host::InterruptSource& host_;
    CallSite site_;
};

}  // namespace console
