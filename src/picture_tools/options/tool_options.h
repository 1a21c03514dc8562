// The options of a subcommand: "--name VALUE" or "--name=VALUE" for those
// that take a value, "--name" for those that do not, "-o" as the one
// short option; "--" ends the options, and "-" alone is a name (standard
// input or output).
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace picture_tools {

struct OptionSpec {
    std::string_view name;  // "--scale", "-o"
    bool takesValue = false;
    // For an option that may stand alone: the words (blank between them)
    // that it takes as its value when one follows it ("--resize smooth");
    // any other argument after it is not its value.
    std::string_view optionalValues = {};
};

struct ParsedOptions {
    std::map<std::string, std::string, std::less<>> values;  // the last one given wins
    std::vector<std::string> names;                          // everything else, in order
    std::string error;                                       // a usage error
    bool help = false;                                       // --help or -h

    bool has(std::string_view option) const { return values.find(option) != values.end(); }
    std::string value(std::string_view option) const;
};

ParsedOptions parseOptions(const std::vector<std::string>& arguments,
                           std::span<const OptionSpec> specs);

// A whole number from first to last; nullopt for anything else.
std::optional<long> wholeNumber(std::string_view text, long first, long last);

}  // namespace picture_tools
