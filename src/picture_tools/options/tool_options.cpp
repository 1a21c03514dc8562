// Splitting a subcommand's arguments into options and names.
#include "picture_tools/options/tool_options.h"

#include <algorithm>
#include <charconv>

namespace picture_tools {

namespace {

// Splits a subcommand's arguments into option values and plain names, guided by the command's list
// of OptionSpec. parseOptions walks the arguments once and stops at the first mistake, which it
// leaves in the result's error instead of throwing; after that only a request for help is still
// looked for. isWordOf decides whether the argument after an option such as --resize is its value,
// and wholeNumber reads numbers for the callers.
bool isWordOf(std::string_view argument, std::string_view words) {
    while (!words.empty()) {
        const std::size_t blank = words.find(' ');
        // Whole words are compared, so "near" does not match "nearest"; for the last word blank is
        // npos, and substr takes all that is left.
        if (words.substr(0, blank) == argument) {
            return true;
        }
        words = blank == std::string_view::npos ? std::string_view() : words.substr(blank + 1);
    }
    return false;
}

}  // namespace

std::string ParsedOptions::value(std::string_view option) const {
    const auto found = values.find(option);
    // An option given without a value also yields an empty string; has() tells the two apart.
    return found == values.end() ? std::string() : found->second;
}

namespace {

// --help answers whatever stands before it: after a mistake the rest is
// still looked through for it, up to "--".
ParsedOptions& withHelpAfterError(ParsedOptions& parsed, const std::vector<std::string>& arguments,
                                  std::size_t from) {
    for (std::size_t i = from; i < arguments.size() && arguments[i] != "--"; ++i) {
        parsed.help = parsed.help || arguments[i] == "--help" || arguments[i] == "-h";
    }
    return parsed;
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& arguments,
                           std::span<const OptionSpec> specs) {
    ParsedOptions parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument == "-" || argument.empty() || argument.front() != '-') {
            parsed.names.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            parsed.help = true;
            continue;
        }
        // Only the first = divides, so "--name=a=b" has the value "a=b"; without one, substr takes
        // the whole argument.
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const auto spec = std::find_if(specs.begin(), specs.end(),
                                       [&](const OptionSpec& s) { return s.name == name; });
        if (spec == specs.end()) {
            parsed.error = "unknown option " + name;
            return withHelpAfterError(parsed, arguments, i + 1);
        }
        // Comes before the takesValue test, which would refuse "--resize=smooth".
        if (!spec->optionalValues.empty()) {
            std::string value;
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
            } else if (i + 1 < arguments.size() &&
                       isWordOf(arguments[i + 1], spec->optionalValues)) {
                value = arguments[++i];
            }
            parsed.values[name] = value;
            continue;
        }
        if (!spec->takesValue) {
            if (equals != std::string::npos) {
                parsed.error = name + " takes no value";
                return withHelpAfterError(parsed, arguments, i + 1);
            }
            parsed.values[name] = "";
            continue;
        }
        if (equals != std::string::npos) {
            parsed.values[name] = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken whatever it looks like, so "-o -" works, and a --help
            // there becomes the value.
            parsed.values[name] = arguments[++i];
        } else {
            parsed.error = name + " needs a value";
            // This was the last argument, so no --help can follow.
            return parsed;
        }
    }
    return parsed;
}

std::optional<long> wholeNumber(std::string_view text, long first, long last) {
    long value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses "12a", where from_chars stops early; a number too large for long fails
    // by its status.
    if (status != std::errc() || end != text.data() + text.size() || value < first ||
        value > last) {
        return std::nullopt;
    }
    return value;
}

}  // namespace picture_tools
