// The subcommands: their options checked whole before anything is read or
// written (a usage error does nothing), then the work.
#include "picture_tools/tools.h"

#include "picture_tools/batch.h"
#include "picture_tools/check.h"
#include "picture_tools/code_export.h"
#include "picture_tools/convert.h"
#include "picture_tools/input_file.h"
#include "picture_tools/output_file.h"
#include "picture_tools/palette_files.h"
#include "picture_tools/picture_file.h"
#include "picture_tools/sheet.h"
#include "picture_tools/signal_interrupts.h"
#include "picture_tools/tool_help.h"
#include "picture_tools/tool_options.h"

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <map>
#include <set>

namespace picture_tools {

namespace {

// BASIC's highest line number.
constexpr long lastBasicLine = 65529;

// A fault in the command line, caught in runTool, which prints it with a hint at --help and
// returns exitUsage. It is not a ToolError, so the handlers for failed inputs and outputs in the
// commands let it through.
struct UsageError {
    std::string message;
};

// Shared by the commands that may have to turn pixels into palette indexes. The flag says whether
// the option takes a value: --match does, --exact does not.
constexpr OptionSpec matchOptions[] = {{"--match", true}, {"--exact", false}};

// Joins a command's own options with the shared ones. The result is a vector of its own because
// the array behind an initializer_list does not outlive the calling expression.
std::vector<OptionSpec> withMatch(std::initializer_list<OptionSpec> own) {
    std::vector<OptionSpec> specs(own);
    specs.insert(specs.end(), std::begin(matchOptions), std::end(matchOptions));
    return specs;
}

// Without --match the default of ColourChoice stays, which is oklab. An unknown metric is a usage
// error and is not replaced by the default.
ColourChoice colourChoice(const ParsedOptions& options) {
    ColourChoice choice;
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

// Gives 1, a picture at real size, when the option is absent. The upper bound comes from
// largestScale but the message spells out 64, so the two have to change together.
int scaleOption(const ParsedOptions& options) {
    if (!options.has("--scale")) {
        return 1;
    }
    const std::optional<long> scale = wholeNumber(options.value("--scale"), 1, largestScale);
    if (!scale) {
        throw UsageError{"--scale takes a whole number from 1 to 64, not " +
                         options.value("--scale")};
    }
    return static_cast<int>(*scale);
}

// Options that only some formats take, refused for the others so that a
// mistyped --to is not quietly ignored.
void checkFormatOptions(const ParsedOptions& options, Format format) {
    // One rule an option: it is refused when given although allowed is false, and formats ends the
    // message. The views point at string literals, which outlive the table.
    struct Only {
        std::string_view option;
        bool allowed;
        std::string_view formats;
    };
    // --name goes with all three source formats but --palette with C alone, so assembly output
    // with --palette is refused.
    const bool code = format == Format::c || format == Format::nasm || format == Format::gas;
    const std::array<Only, 6> rules = {{
        {"--scale", format == Format::png, "PNG output"},
        {"--transparent", format == Format::png, "PNG output"},
        {"--name", code, "C and assembly output"},
        {"--palette", format == Format::c, "C output"},
        {"--line", format == Format::basic, "BASIC output"},
        {"--step", format == Format::basic, "BASIC output"},
    }};
    // The first broken rule in table order is the one reported: for raw output with both --line
    // and --scale, the message is about --scale.
    for (const Only& rule : rules) {
        if (options.has(rule.option) && !rule.allowed) {
            throw UsageError{std::string(rule.option) + " goes with " + std::string(rule.formats)};
        }
    }
}

// Turns the options into settings; a field whose option is absent keeps its default. convert()
// calls checkFormatOptions first, so an option that does not fit the format has been refused
// before its value is looked at.
ConvertSettings convertSettings(const ParsedOptions& options) {
    ConvertSettings settings;
    settings.colours = colourChoice(options);
    settings.scale = scaleOption(options);
    settings.transparent = options.has("--transparent");
    settings.palette = options.has("--palette");
    if (options.has("--name")) {
        settings.name = options.value("--name");
        // The C rule is applied for assembly output as well, so a name that is a C keyword is
        // refused there too.
        if (!isCIdentifier(settings.name)) {
            throw UsageError{
                "--name takes a C identifier (letters, digits and _, not a digit "
                "first, no keyword), not " +
                settings.name};
        }
    }
    if (options.has("--line")) {
        // 0 is let through as a value of its own, and it also switches off the check of the last
        // line below.
        const std::optional<long> line = wholeNumber(options.value("--line"), 0, lastBasicLine);
        if (!line) {
            throw UsageError{"--line takes 0 or a line number up to 65529, not " +
                             options.value("--line")};
        }
        settings.firstLine = static_cast<int>(*line);
    }
    if (options.has("--step")) {
        const std::optional<long> step = wholeNumber(options.value("--step"), 1, lastBasicLine);
        if (!step) {
            throw UsageError{"--step takes a whole number from 1 to 65529, not " +
                             options.value("--step")};
        }
        settings.step = static_cast<int>(*step);
    }
    // A picture has 20 rows, so 19 steps lie between its first and last line. From 65000, a step
    // of 27 ends at 65513 and passes; a step of 30 ends at 65570 and is refused. The settings are
    // tested, not the options, so a default paired with a given value is checked too. The sum is
    // made in long.
    if (settings.firstLine != 0 &&
        settings.firstLine + long{pictureSide - 1} * settings.step > lastBasicLine) {
        throw UsageError{"--line and --step number the 20th line beyond 65529"};
    }
    return settings;
}

// No output may be one of the inputs, nor may two outputs be one file.
void checkOutputs(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) {
    // Files are compared by fileIdentity and not by the spelling of their names. An input given
    // twice does no harm, since a set holds it once. Standard input and output are left out on
    // both sides, so "-" may be input and output at once.
    std::set<std::string> taken;
    for (const std::string& input : inputs) {
        if (input != standardStream) {
            taken.insert(fileIdentity(input));
        }
    }
    std::map<std::string, std::string> written;
    for (const std::string& output : outputs) {
        if (output == standardStream) {
            continue;
        }
        const std::string identity = fileIdentity(output);
        if (taken.count(identity) != 0) {
            throw UsageError{"the output " + output + " is one of the inputs"};
        }
        // emplace adds nothing when the identity is there already, and fresh is then false. In a
        // batch with -o out, a/x.txt and b/x.txt share a base name and so meet here, before the
        // second could replace the first.
        if (const auto [at, fresh] = written.emplace(identity, output); !fresh) {
            throw UsageError{"two inputs would both be written to " + output};
        }
    }
}

// Makes missing parent directories too. The error_code overload reports failure without throwing,
// so that it can be turned into the ToolError that callers catch. An error counts only if no
// directory is there afterwards.
void makeDirectory(const std::string& directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error && !std::filesystem::is_directory(directory)) {
        throw ToolError(error.message());
    }
}

// Builds one list of jobs from either form of the command, INPUT OUTPUT or a batch of inputs with
// one format, so that the checks and the run below are the same for both. Nothing is read or
// written until all options, formats and names have passed.
int convert(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
            SignalInterrupts& interrupts) {
    const ParsedOptions options = parseOptions(arguments, withMatch({{"--to", true},
                                                                     {"-o", true},
                                                                     {"--scale", true},
                                                                     {"--transparent", false},
                                                                     {"--name", true},
                                                                     {"--palette", false},
                                                                     {"--line", true},
                                                                     {"--step", true}}));
    if (options.help) {
        out << convertHelp();
        return exitDone;
    }
    if (!options.error.empty()) {
        throw UsageError{options.error};
    }
    std::optional<Format> to;
    if (options.has("--to")) {
        to = formatByName(options.value("--to"));
        if (!to) {
            throw UsageError{"--to takes picture, png, c, asm, gas, bas, raw or json, not " +
                             options.value("--to")};
        }
    }
    const std::vector<std::string>& names = options.names;
    // -o makes it a batch whatever the count of names. With --to alone the count decides: two
    // names are INPUT and OUTPUT, any other number is a batch into the current directory. So "--to
    // png a b" writes b from a, while "--to png a b c" converts three files.
    const bool batch = options.has("-o") || (to && names.size() != 2);
    std::vector<ConversionJob> jobs;
    if (batch) {
        if (!to) {
            throw UsageError{"-o DIR goes with --to FORMAT"};
        }
        if (names.empty()) {
            throw UsageError{"no input given"};
        }
        const std::string directory = options.has("-o") ? options.value("-o") : ".";
        if (directory.empty() || directory == standardStream) {
            throw UsageError{"-o takes a directory"};
        }
        for (const std::string& input : names) {
            // In a batch the output is named after the input, which standard input cannot provide.
            if (input == standardStream) {
                throw UsageError{
                    "- (standard input) has no name for its output; convert it "
                    "alone: zebo convert --to FORMAT - OUTPUT"};
            }
            jobs.push_back({input,
                            directory + "/" + baseName(input) + std::string(formatExtension(*to)),
                            *to});
        }
    } else {
        if (names.size() != 2) {
            throw UsageError{"give INPUT OUTPUT, or --to FORMAT and the inputs"};
        }
        // Nothing when the name does not tell a format; then --to has to.
        const std::optional<Format> named = formatOfPath(names[1]);
        if (!to && !named) {
            throw UsageError{"cannot tell the format of " + names[1] +
                             " from its name; give --to FORMAT"};
        }
        // Two names after --to may have been meant as two inputs. When the second is named as
        // another format it is refused here, since taking it as OUTPUT would overwrite it.
        if (to && named && *named != *to) {
            throw UsageError{names[1] + " is named as " + std::string(formatName(*named)) +
                             " but --to says " + std::string(formatName(*to)) +
                             "; to convert several inputs, give -o DIR"};
        }
        // The checks above leave at least one of the two set, so named is not read while empty.
        // When both are set they agree.
        jobs.push_back({names[0], names[1], to ? *to : *named});
    }
    // There is a first job in either form, since a batch without names was refused. The jobs of a
    // batch share one format, so testing the first covers them all.
    checkFormatOptions(options, jobs.front().format);
    ConvertSettings settings = convertSettings(options);
    // Gathered over all jobs, so that the output of one cannot be the input of another either.
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    for (const ConversionJob& job : jobs) {
        inputs.push_back(job.input);
        outputs.push_back(job.output);
    }
    checkOutputs(inputs, outputs);
    if (batch) {
        // Each output is still whole or not there; a batch leaves making
        // them durable to the file system's own time.
        settings.durable = false;
        // Made only now, after the last usage check, so a refused command leaves no new directory
        // behind.
        try {
            makeDirectory(options.has("-o") ? options.value("-o") : ".");
        } catch (const ToolError& error) {
            err << "zebo: " << options.value("-o") << ": " << error.what() << '\n';
            return exitInputFailed;
        }
    }
    return runConversions(jobs, settings, err, interrupts) ? exitDone : exitInputFailed;
}

// Each file is checked even after one has failed, so a single run reports on all of them; the exit
// status sums them up.
int check(const std::vector<std::string>& arguments, std::ostream& out,
          SignalInterrupts& interrupts) {
    constexpr OptionSpec specs[] = {{"--strict", false}};
    const ParsedOptions options = parseOptions(arguments, specs);
    if (options.help) {
        out << checkHelp();
        return exitDone;
    }
    if (!options.error.empty()) {
        throw UsageError{options.error};
    }
    if (options.names.empty()) {
        throw UsageError{"no picture file given"};
    }
    bool allPass = true;
    for (const std::string& name : options.names) {
        // Called in a statement of its own: inside the && below it would be skipped once allPass
        // is false. A file with warnings still passes unless --strict is given.
        const CheckOutcome outcome = checkPicture(name, options.has("--strict"), out, interrupts);
        allPass = allPass && outcome.opens && !(options.has("--strict") && outcome.warnings > 0);
    }
    return allPass ? exitDone : exitInputFailed;
}

// Writes the VGA palette to one file. There is no input, so checkOutputs has nothing to compare
// and is not called.
int palette(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
            SignalInterrupts& interrupts) {
    constexpr OptionSpec specs[] = {{"--to", true}};
    const ParsedOptions options = parseOptions(arguments, specs);
    if (options.help) {
        out << paletteHelp();
        return exitDone;
    }
    if (!options.error.empty()) {
        throw UsageError{options.error};
    }
    if (options.names.size() != 1) {
        throw UsageError{"give one OUTPUT"};
    }
    const std::string& output = options.names.front();
    // --to wins over the name, and unlike in convert() the two are not compared: "--to hex
    // colours.pal" writes hex into colours.pal. An unknown --to is an error and does not fall back
    // on the name.
    std::optional<PaletteFormat> format = options.has("--to")
                                              ? paletteFormatByName(options.value("--to"))
                                              : paletteFormatOfPath(output);
    if (!format) {
        throw UsageError{options.has("--to")
                             ? "--to takes gpl, pal, hex, act or bin, not " + options.value("--to")
                             : "cannot tell the palette format of " + output +
                                   " from its name (.gpl .pal .hex .act .bin); give --to"};
    }
    try {
        // The true asks for a durable write, as for the other single outputs.
        writeOutput(output, paletteFile(*format), true, interrupts);
    } catch (const ToolError& error) {
        err << "zebo: " << output << ": " << error.what() << '\n';
        return exitInputFailed;
    }
    return exitDone;
}

// Goes from options to output names to layout, each refused by UsageError before a picture is
// loaded. The sheet is then written only if every picture loaded.
int sheet(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
          SignalInterrupts& interrupts) {
    const ParsedOptions options = parseOptions(arguments, withMatch({{"-o", true},
                                                                     {"--columns", true},
                                                                     {"--scale", true},
                                                                     {"--transparent", false},
                                                                     {"--data", true}}));
    if (options.help) {
        out << sheetHelp();
        return exitDone;
    }
    if (!options.error.empty()) {
        throw UsageError{options.error};
    }
    if (!options.has("-o") || options.value("-o").empty()) {
        throw UsageError{"-o SHEET.png names the sheet"};
    }
    if (options.names.empty()) {
        throw UsageError{"no picture given"};
    }
    const ColourChoice choice = colourChoice(options);
    const int scale = scaleOption(options);
    // Stays 0 without --columns, which leaves the number of columns to sheetLayout.
    int columns = 0;
    if (options.has("--columns")) {
        const std::optional<long> given =
            wholeNumber(options.value("--columns"), 1, largestSheetSide);
        if (!given) {
            throw UsageError{"--columns takes a whole number from 1, not " +
                             options.value("--columns")};
        }
        columns = static_cast<int>(*given);
    }
    const std::string output = options.value("-o");
    const std::string data = options.value("--data");
    std::vector<std::string> outputs = {output};
    // Tested by has() and not by an empty value, so that an empty file name is refused and not
    // taken as no --data.
    if (options.has("--data")) {
        if (data.empty() || data == standardStream) {
            throw UsageError{"--data takes a file name"};
        }
        outputs.push_back(data);
    }
    // Covers the sheet and the data file together, so --data naming the same file as -o is refused
    // as well.
    checkOutputs(options.names, outputs);
    SheetLayout layout;
    try {
        // Needs only the count of names, so an impossible layout is refused before the time to
        // load the pictures is spent.
        layout = sheetLayout(static_cast<long>(options.names.size()), columns, scale);
    } catch (const ToolError& error) {
        throw UsageError{error.what()};
    }

    std::vector<Colours> pictures;
    bool failed = false;
    // Goes on after a failure so that each bad input is named in one run. The failed flag then
    // stops the command, because pictures no longer matches the count that the layout was made
    // from.
    for (const std::string& name : options.names) {
        try {
            LoadedPicture loaded = loadPicture(name, choice, interrupts);
            err << approximationNote(name, loaded.approximation, choice.metric);
            pictures.push_back(loaded.picture.colours);
        } catch (const ToolError& error) {
            err << "zebo: " << name << ": " << error.what() << '\n';
            failed = true;
        }
    }
    if (failed) {
        err << "zebo: " << output << ": not written, since a picture failed\n";
        return exitInputFailed;
    }
    // Moves from sheet to data file along with the work, so the handler names the one that failed.
    // The data file comes second: if it fails, the finished sheet remains.
    std::string written = output;
    try {
        writeOutput(output, sheetPng(pictures, layout, options.has("--transparent")), true,
                    interrupts);
        if (options.has("--data")) {
            written = data;
            writeOutput(data, sheetData(options.names, layout), true, interrupts);
        }
    } catch (const ToolError& error) {
        err << "zebo: " << written << ": " << error.what() << '\n';
        return exitInputFailed;
    }
    return exitDone;
}

// The sheet is read whole before the directory or any picture file is made, so a bad sheet leaves
// nothing behind. The later writes are independent of each other.
int slice(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
          SignalInterrupts& interrupts) {
    const ParsedOptions options =
        parseOptions(arguments, withMatch({{"-o", true}, {"--scale", true}}));
    if (options.help) {
        out << sliceHelp();
        return exitDone;
    }
    if (!options.error.empty()) {
        throw UsageError{options.error};
    }
    if (options.names.size() != 1) {
        throw UsageError{"give one SHEET.png"};
    }
    const ColourChoice choice = colourChoice(options);
    const int scale = scaleOption(options);
    const std::string& sheetName = options.names.front();
    const std::string directory = options.has("-o") ? options.value("-o") : ".";
    if (directory.empty() || directory == standardStream) {
        throw UsageError{"-o takes a directory"};
    }
    // The common start of the output names, to which a number and .txt are added. For standard
    // input without -o the first is ./sheet-1.txt.
    const std::string stem =
        directory + "/" + (sheetName == standardStream ? "sheet" : baseName(sheetName)) + "-";

    std::vector<Colours> pictures;
    try {
        const InputFile input = openInput(sheetName, interrupts);
        // Thrown inside the try, so it is reported as a failure of the input and not as a usage
        // error.
        if (input.kind != InputKind::png) {
            throw ToolError("is not a PNG");
        }
        Approximation approximation;
        pictures = readPngSheet(input.path, scale, choice, interrupts, approximation);
        err << approximationNote(sheetName, approximation, choice.metric);
    } catch (const ToolError& error) {
        err << "zebo: " << sheetName << ": " << error.what() << '\n';
        return exitInputFailed;
    }
    std::vector<std::string> outputs;
    for (std::size_t number = 1; number <= pictures.size(); ++number) {
        outputs.push_back(stem + std::to_string(number) + ".txt");
    }
    // Only the reading tells how many outputs there are, so this usage check comes late. A clash
    // throws past the code below, before the directory is made.
    checkOutputs(options.names, outputs);
    try {
        makeDirectory(directory);
    } catch (const ToolError& error) {
        err << "zebo: " << directory << ": " << error.what() << '\n';
        return exitInputFailed;
    }
    bool allWritten = true;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        try {
            // Each picture's values are its colours, since a PNG holds nothing finer. As in a
            // batch of convert(), durable is false.
            writePictureFile(outputs[i], pictureOfColours(pictures[i]), false, interrupts);
        } catch (const ToolError& error) {
            err << "zebo: " << outputs[i] << ": " << error.what() << '\n';
            allWritten = false;
        }
    }
    // One picture that failed to be written is enough for exitInputFailed, although the others are
    // in place.
    return allWritten ? exitDone : exitInputFailed;
}

}  // namespace

// These are the names that runTool tells apart; a new command has to be added in both places, or
// one of them will not know it.
bool isToolName(std::string_view name) {
    return name == "convert" || name == "check" || name == "palette" || name == "sheet" ||
           name == "slice";
}

// Picks the command by the first argument and turns UsageError and Interrupted into a message and
// an exit status. It has no handler for ToolError, so a command has to catch that itself or it
// leaves this function. interrupts is made first and lasts until the return, so it covers all of
// the work.
int runTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    SignalInterrupts interrupts;
    const std::string command = arguments.empty() ? std::string() : arguments.front();
    // For {"check", "a.txt"} this leaves {"a.txt"}. Without arguments the offset is 0, since
    // begin() + 1 would lie beyond the end.
    const std::vector<std::string> rest(arguments.begin() + (arguments.empty() ? 0 : 1),
                                        arguments.end());
    int status = exitUsage;
    try {
        if (command == "convert") {
            status = convert(rest, out, err, interrupts);
        } else if (command == "check") {
            status = check(rest, out, interrupts);
        } else if (command == "palette") {
            status = palette(rest, out, err, interrupts);
        } else if (command == "sheet") {
            status = sheet(rest, out, err, interrupts);
        } else if (command == "slice") {
            status = slice(rest, out, err, interrupts);
        } else {
            // No arguments at all end here too, with an empty command.
            throw UsageError{"unknown command " + command};
        }
    } catch (const UsageError& usage) {
        err << "zebo: " << usage.message << "\nTry 'zebo " << command << " --help'.\n";
        status = exitUsage;
    } catch (const Interrupted&) {
        // The interrupted work has been unwound by now. The status is the one of a failed input,
        // not of wrong usage.
        err << "zebo: interrupted\n";
        status = exitInputFailed;
    }
    // Flushed while interrupts still exists: a signal held back until the return may end the
    // process there, and text still in the buffers would be lost.
    out.flush();
    err.flush();
    // Leaving here unblocks the signals: an interrupt that stopped the work
    // now ends the process, as it would have at once.
    return status;
}

}  // namespace picture_tools
