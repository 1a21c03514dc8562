// `zebo convert`: its command line, the jobs it makes of it (one input to
// one output, or many inputs into a directory), and their run.
#pragma once

#include "picture_tools/files/signal_interrupts.h"

#include <ostream>
#include <string>
#include <vector>

namespace picture_tools {

// Throws UsageError for a mistake on the command line, before anything is
// read or written.
int convertCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   SignalInterrupts& interrupts);

}  // namespace picture_tools
