// What can stop the program between two of its steps: a break, a closed
// window, the host ending the run. Run control needs only this much of a
// host, so the services that need no display (number text, the file
// channel) can run under anything that answers it, the picture tools too.
#pragma once

namespace host {

// Something the user asked for outside the key stream.
enum class Interrupt {
    none,
    breakRequest,  // Ctrl+Break, SIGINT
    closeRequest,  // the window was closed: an orderly end
    stopRequest,   // the host ends the run at once (a key script ran out)
    endRequest,    // the session ends (SIGTERM, SIGHUP): at once, no key wait
    displayLost,   // the display went away (the X server died): as endRequest
};

class InterruptSource {
public:
    virtual ~InterruptSource() = default;

    // Checked before every step of the program; must be cheap. Takes the
    // request, so each one is reported once.
    virtual Interrupt takeInterrupt() = 0;
    // The program has just waited a while inside a console operation (one
    // slice on a pipe or a device), not in a key wait: a source that looks
    // at its clock or its signals only every so many checks looks at the
    // next one, so a slow device cannot put that look off for long.
    virtual void waitedInside() = 0;
};

}  // namespace host
