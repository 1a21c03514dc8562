// `zebo sheet` and `zebo slice`: their command lines and their work.
#pragma once

#include "picture_tools/files/signal_interrupts.h"

#include <ostream>
#include <string>
#include <vector>

namespace picture_tools {

// Both throw UsageError for a mistake on the command line, before anything
// is written.
int sheetCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 SignalInterrupts& interrupts);
int sliceCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 SignalInterrupts& interrupts);

}  // namespace picture_tools
