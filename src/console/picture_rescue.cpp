// The rescue store as the editor reaches it: every rescue and every
// recovery is said in one line on the host's diagnostic output, outside the
// program's screen.
#include "console/console.h"

namespace console {

bool Console::rescuePicture(std::string_view contents, Departure how, std::string_view report) {
    const RescueResult result = storeRescue(contents, how, report);
    host_.writeDiagnostic(result.message);
    return result.path.has_value();
}

void Console::recoverLeftovers() {
    for (const std::string& line : console::recoverLeftovers()) {
        host_.writeDiagnostic(line);
    }
}

}  // namespace console
