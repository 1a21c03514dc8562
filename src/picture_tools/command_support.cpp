// The shared parts of the command lines.
#include "picture_tools/command_support.h"

#include "picture_tools/output_file.h"

#include <filesystem>
#include <iterator>
#include <map>
#include <set>

namespace picture_tools {

namespace {

// The second member says whether the option takes a value: --match is read through value(),
// --exact only through has().
constexpr OptionSpec matchOptions[] = {{"--match", true}, {"--exact", false}};

}  // namespace

std::vector<OptionSpec> withMatch(std::initializer_list<OptionSpec> own) {
    // The command's own options come first and the shared pair is appended, so parseOptions gets
    // one list and each command names only what is its own.
    std::vector<OptionSpec> specs(own);
    specs.insert(specs.end(), std::begin(matchOptions), std::end(matchOptions));
    return specs;
}

ColourChoice colourChoice(const ParsedOptions& options) {
    ColourChoice choice;
    // Without --match the metric stays at ColourChoice's own default.
    if (options.has("--match")) {
        const std::optional<Metric> metric = metricByName(options.value("--match"));
        if (!metric) {
            throw UsageError{"--match takes oklab, lab or rgb, not " + options.value("--match")};
        }
        choice.metric = *metric;
    }
    choice.exact = options.has("--exact");
    return choice;
}

int scaleOption(const ParsedOptions& options) {
    if (!options.has("--scale")) {
        return 1;
    }
    // The usage message below spells the limit out as 64, so a change of largestScale has to be
    // made there too.
    const std::optional<long> scale = wholeNumber(options.value("--scale"), 1, largestScale);
    if (!scale) {
        throw UsageError{"--scale takes a whole number from 1 to 64, not " +
                         options.value("--scale")};
    }
    return static_cast<int>(*scale);
}

// No output may be one of the inputs, nor may two outputs be one file.
void checkOutputs(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) {
    // One object names inputs and outputs alike, so that files are compared by identity and not by
    // the spelling of their paths.
    FileIdentities identities;
    std::set<std::string> taken;
    for (const std::string& input : inputs) {
        if (input != standardStream) {
            taken.insert(identities.of(input));
        }
    }
    std::map<std::string, std::string> written;
    for (const std::string& output : outputs) {
        if (output == standardStream) {
            continue;
        }
        const std::string identity = identities.of(output);
        if (taken.count(identity) != 0) {
            throw UsageError{"the output " + output + " is one of the inputs"};
        }
        // emplace leaves an existing entry alone and reports fresh as false. In a batch, inputs of
        // the same base name from different directories collide here.
        if (const auto [at, fresh] = written.emplace(identity, output); !fresh) {
            throw UsageError{"two inputs would both be written to " + output};
        }
    }
}

void makeDirectory(const std::string& directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // An error is let pass when the directory is there after all, since the outputs need nothing
    // more.
    if (error && !std::filesystem::is_directory(directory)) {
        throw ToolError(error.message());
    }
}

}  // namespace picture_tools
