// The shared parts of the command lines.
#include "picture_tools/options/command_support.h"

#include "picture_tools/files/output_file.h"

#include <filesystem>
#include <iterator>
#include <map>
#include <set>

namespace picture_tools {

namespace {

// Turns a subcommand's parsed options into the choices for reading its inputs, and checks its
// output names before anything is written. withInputOptions appends this table to the command's
// own options, in the form that parseOptions takes; readChoices then works on the parsed result,
// with keyColour and sizeRule reading the values that have a form of their own. A wrong value or a
// clash leaves as UsageError. An option added here also needs its line in the help text of the
// shared options.
constexpr OptionSpec inputOptions[] = {
    {"--match", true},
    {"--exact", false},
    {"--key", true},
    {"--dither", false},
    {"--fit", true},
    {"--crop", true},
    {"--resize", false, "nearest smooth"},
    {"--lf", false},
};

// These exclude one another: readChoices counts them from this list, while sizeRule has a branch
// for each, so a new one belongs in both.
constexpr std::string_view sizeOptions[] = {"--fit", "--crop", "--resize"};

// Gives 0 to 15, or -1 for any other character; 'b' is 98 - 97 + 10 = 11.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// RRGGBB, or #RRGGBB.
std::optional<Rgb> keyColour(std::string_view text) {
    if (text.starts_with("#")) {
        text.remove_prefix(1);
    }
    // Tested before the loop, which reads text[0] to text[5]. Only one # was taken off, so a
    // second one fails as a digit.
    if (text.size() != 6) {
        return std::nullopt;
    }
    std::uint8_t components[3] = {};
    for (int k = 0; k < 3; ++k) {
        const int high = hexDigit(text[2 * k]);
        const int low = hexDigit(text[2 * k + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // FF8000 gives 15 * 16 + 15 = 255, then 128, then 0; two digits never exceed 255.
        components[k] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return Rgb{components[0], components[1], components[2]};
}

// The first option found decides, so readChoices must already have refused more than one. With
// none given the rule keeps its defaults.
SizeRule sizeRule(const ParsedOptions& options) {
    SizeRule rule;
    if (options.has("--fit")) {
        if (options.value("--fit") != "pad") {
            throw UsageError{"--fit takes pad, not " + options.value("--fit")};
        }
        rule.way = SizeWay::pad;
    } else if (options.has("--crop")) {
        const std::string text = options.value("--crop");
        const std::size_t comma = text.find(',');
        // Without a comma both numbers stay empty: npos + 1 would wrap to 0 and Y would be read
        // from the whole text. "12,5" gives 12 and 5; "1,2,3" fails, as "2,3" is no whole number.
        const std::optional<long> x =
            comma == std::string::npos
                ? std::nullopt
                : wholeNumber(std::string_view(text).substr(0, comma), 0, largestSheetSide);
        const std::optional<long> y =
            comma == std::string::npos
                ? std::nullopt
                : wholeNumber(std::string_view(text).substr(comma + 1), 0, largestSheetSide);
        if (!x || !y) {
            throw UsageError{
                "--crop takes X,Y, the window's top left pixel (whole numbers from "
                "0), not " +
                text};
        }
        rule = {SizeWay::crop, *x, *y};
    } else if (options.has("--resize")) {
        const std::string way = options.value("--resize");
        // The parser passes on whatever follows "--resize=", so the word is judged here. An empty
        // value, as a bare --resize has, means nearest.
        if (!way.empty() && way != "nearest" && way != "smooth") {
            throw UsageError{"--resize takes nearest or smooth, or nothing, not " + way};
        }
        rule.way = way == "smooth" ? SizeWay::smooth : SizeWay::nearest;
    }
    return rule;
}

}  // namespace

std::vector<OptionSpec> withInputOptions(std::initializer_list<OptionSpec> own) {
    std::vector<OptionSpec> specs(own);
    // The command's own options come first, and parseOptions takes the first match, so an own
    // option would win over a shared one of the same name.
    specs.insert(specs.end(), std::begin(inputOptions), std::end(inputOptions));
    return specs;
}

bool hasSizeOption(const ParsedOptions& options) {
    for (std::string_view option : sizeOptions) {
        if (options.has(option)) {
            return true;
        }
    }
    return false;
}

ReadChoices readChoices(const ParsedOptions& options) {
    ReadChoices choices;
    ColourChoice& colours = choices.colours;
    if (options.has("--match")) {
        const std::optional<Metric> metric = metricByName(options.value("--match"));
        if (!metric) {
            throw UsageError{"--match takes oklab, lab or rgb, not " + options.value("--match")};
        }
        colours.metric = *metric;
    }
    colours.exact = options.has("--exact");
    colours.dither = options.has("--dither");
    if (colours.exact && colours.dither) {
        throw UsageError{"--exact refuses what --dither would approximate; give one of them"};
    }
    if (options.has("--key")) {
        colours.key = keyColour(options.value("--key"));
        if (!colours.key) {
            throw UsageError{"--key takes a colour as RRGGBB (six hexadecimal digits), not " +
                             options.value("--key")};
        }
    }
    int sizes = 0;
    for (std::string_view option : sizeOptions) {
        sizes += options.has(option) ? 1 : 0;
    }
    // Must come before sizeRule, which would silently use the first of several.
    if (sizes > 1) {
        throw UsageError{"give one of --fit, --crop and --resize"};
    }
    choices.size = sizeRule(options);
    choices.bareLineFeedEndsLine = options.has("--lf");
    return choices;
}

int scaleOption(const ParsedOptions& options) {
    if (!options.has("--scale")) {
        return 1;
    }
    // The limits in the message below are written out, so they have to follow any change of
    // largestScale.
    const std::optional<long> scale = wholeNumber(options.value("--scale"), 1, largestScale);
    if (!scale) {
        throw UsageError{"--scale takes a whole number from 1 to 64, not " +
                         options.value("--scale")};
    }
    return static_cast<int>(*scale);
}

// No output may be one of the inputs, nor may two outputs be one file.
void checkOutputs(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) {
    FileIdentities identities;
    std::set<std::string> taken;
    for (const std::string& input : inputs) {
        if (input != standardStream) {
            taken.insert(identities.of(input));
        }
    }
    // Keyed by identity, so two spellings that share one identity count as one file.
    std::map<std::string, std::string> written;
    for (const std::string& output : outputs) {
        if (output == standardStream) {
            continue;
        }
        const std::string identity = identities.of(output);
        if (taken.count(identity) != 0) {
            throw UsageError{"the output " + output + " is one of the inputs"};
        }
        // emplace leaves an existing entry alone and reports fresh as false, which marks the
        // second output with the same identity.
        if (const auto [at, fresh] = written.emplace(identity, output); !fresh) {
            throw UsageError{"two inputs would both be written to " + output};
        }
    }
}

void makeDirectory(const std::string& directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // An error is passed over when the directory is there all the same.
    if (error && !std::filesystem::is_directory(directory)) {
        throw ToolError(error.message());
    }
}

}  // namespace picture_tools
