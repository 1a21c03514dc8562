// An animated GIF made of pictures, one frame each: every picture is read
// before the GIF is written, so that a failed one leaves no GIF behind, as
// a failed picture leaves no sheet.
#pragma once

#include "host/interrupt.h"
#include "picture_tools/commands/convert.h"

#include <ostream>
#include <string>
#include <vector>

namespace picture_tools {

// Reads the frames (any input convert reads) and writes the GIF to output
// ("-": standard output), each frame shown for delay_ms, looping. What
// each input has to say goes to err. True when the GIF was written.
// Throws Interrupted.
bool writeAnimation(const std::vector<std::string>& frames, const std::string& output,
                    const ConvertSettings& settings, long delay_ms, std::ostream& err,
                    host::InterruptSource& interrupts);

}  // namespace picture_tools
