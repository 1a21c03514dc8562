// Raising the ends of a run.
#include "console/run/run_control.h"

namespace console {

// The number becomes its message text here, so one without a table entry still ends the run,
// reported as "Unprintable error". site_ is whatever the last statementCheck stored.
void RunControl::fatalError(int number) const {
    throw RunEnd{EndReason::fatal, std::string(errorMessage(number)), site_};
}

void RunControl::breakRequest() const {
    throw RunEnd{EndReason::breakRequest, {}, site_};
}

void RunControl::endProgram() const {
    throw RunEnd{EndReason::quit, {}, site_};
}

void RunControl::interrupted(host::Interrupt request) const {
    switch (request) {
    case host::Interrupt::breakRequest:
        // This call throws, so control cannot run on into the closeRequest case.
        breakRequest();
    case host::Interrupt::closeRequest:
        throw RunEnd{EndReason::windowClosed, {}, site_};
    case host::Interrupt::endRequest:
        throw RunEnd{EndReason::sessionEnded, {}, site_};
    case host::Interrupt::displayLost:
        throw RunEnd{EndReason::displayLost, {}, site_};
    // These two leave the switch for the throw below it, so no path returns and the [[noreturn]]
    // promise holds.
    case host::Interrupt::stopRequest:
    case host::Interrupt::none:
        break;
    }
    throw RunEnd{EndReason::hostStopped, {}, site_};
}

}  // namespace console
