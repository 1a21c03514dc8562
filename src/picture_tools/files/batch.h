// Many conversions in one run, as a build converts its pictures: each
// input on its own, so that one that fails stops none of the others, and
// several at once on a machine with several processors.
#pragma once

#include "host/interrupt.h"
#include "picture_tools/commands/convert.h"
#include "picture_tools/output/formats.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace picture_tools {

struct ConversionJob {
    std::string input;
    std::string output;
    Format format = Format::picture;
};

// Runs every job; what each one has to say (a failure naming its file, the
// note about approximated colours) goes to err in the order of the jobs.
// True when every job was done. Throws Interrupted, once the jobs in hand
// have been wound up, when asked to stop. halfway, when given, is called
// once half of the jobs have been begun; it must return at once.
bool runConversions(const std::vector<ConversionJob>& jobs, const ConvertSettings& settings,
                    std::ostream& err, host::InterruptSource& interrupts,
                    const std::function<void()>& halfway = {});

}  // namespace picture_tools
