// What the subcommands share in reading their command lines: the usage
// error, the options of reading inputs, --scale, and the checks of the
// outputs before anything is written.
#pragma once

#include "picture_tools/input/image_input.h"
#include "picture_tools/options/tool_options.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace picture_tools {

// A mistake on the command line: said, and nothing is done.
struct UsageError {
    std::string message;
};

// The command's own options and those of reading its inputs: --match,
// --exact, --key, --dither, --fit, --crop, --resize and --lf.
std::vector<OptionSpec> withInputOptions(std::initializer_list<OptionSpec> own);
// Throws UsageError for a value that is wrong, or options that go against
// each other.
ReadChoices readChoices(const ParsedOptions& options);
// Is one of --fit, --crop and --resize given?
bool hasSizeOption(const ParsedOptions& options);
// --scale, 1 to 64; 1 when not given.
int scaleOption(const ParsedOptions& options);

// Throws UsageError when an output is one of the inputs or two outputs are
// one file ("-" is neither).
void checkOutputs(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs);

// Makes the directory for the outputs, with its parents; throws ToolError.
void makeDirectory(const std::string& directory);

}  // namespace picture_tools
