// Reading convert's command line into jobs.
#include "picture_tools/commands/convert_command.h"

#include "console/files/save_folders.h"

#include "picture_tools/commands/animation.h"
#include "picture_tools/commands/tools.h"
#include "picture_tools/files/batch.h"
#include "picture_tools/files/input_file.h"
#include "picture_tools/files/output_file.h"
#include "picture_tools/files/outputs_sync.h"
#include "picture_tools/options/command_support.h"
#include "picture_tools/options/tool_help.h"
#include "picture_tools/output/code_export.h"
#include "picture_tools/output/gif_output.h"

#include <array>
#include <functional>

namespace picture_tools {

namespace {

// BASIC's highest line number.
constexpr long lastBasicLine = 65529;

// The fewest outputs for which a batch begins its closing sync early.
constexpr std::size_t earlySyncOutputs = 200;

// Options that only some formats take, refused for the others so that a
// mistyped --to is not quietly ignored.
void checkFormatOptions(const ParsedOptions& options, Format format) {
    // One row for an option: allowed is worked out for the format at hand when the table is built,
    // and formats is only the wording for the message.
    struct Only {
        std::string_view option;
        bool allowed;
        std::string_view formats;
    };
    const bool code = format == Format::c || format == Format::nasm || format == Format::gas;
    const std::array<Only, 7> rules = {{
        {"--scale", isImageFormat(format), "PNG, GIF, BMP and PCX output"},
        {"--transparent", format == Format::png || format == Format::gif,
         "PNG and GIF output (BMP and PCX have no transparency)"},
        {"--delay", format == Format::gif, "GIF output"},
        {"--name", code, "C and assembly output"},
        {"--palette", code, "C and assembly output"},
        {"--line", format == Format::basic, "BASIC output"},
        {"--step", format == Format::basic, "BASIC output"},
    }};
    // Rows are tried in table order, so of several misplaced options the first row's is the one
    // reported. An option that was not given passes whatever the format.
    for (const Only& rule : rules) {
        if (options.has(rule.option) && !rule.allowed) {
            throw UsageError{std::string(rule.option) + " goes with " + std::string(rule.formats)};
        }
    }
}

// --delay: one animated GIF, -o FILE, of every input, a frame each.
int animationCommand(const ParsedOptions& options, std::optional<Format> to, std::ostream& err,
                     SignalInterrupts& interrupts);

// Fills in what the command line alone decides, for both a plain conversion and an animation.
// quiet, durable and saveFolders keep their defaults here; the callers set those they need
// afterwards.
ConvertSettings convertSettings(const ParsedOptions& options) {
    ConvertSettings settings;
    settings.input = readChoices(options);
    settings.scale = scaleOption(options);
    settings.transparent = options.has("--transparent");
    settings.palette = options.has("--palette");
    if (options.has("--name")) {
        settings.name = options.value("--name");
        if (!isCIdentifier(settings.name)) {
            throw UsageError{nameError(settings.name)};
        }
    }
    if (options.has("--line")) {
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
    if (settings.firstLine != 0 &&
        settings.firstLine + long{pictureSide - 1} * settings.step > lastBasicLine) {
        throw UsageError{"--line and --step number the 20th line beyond 65529"};
    }
    return settings;
}

// Here -o names a file, not a directory, and every input becomes part of that one output. All
// checks on the options come before writeAnimation, which does the reading and writing.
int animationCommand(const ParsedOptions& options, std::optional<Format> to, std::ostream& err,
                     SignalInterrupts& interrupts) {
    if (!options.has("-o") || options.value("-o").empty()) {
        throw UsageError{"--delay makes one animated GIF of every input: give -o FILE.gif"};
    }
    const std::string output = options.value("-o");
    // --to wins over the file name's ending. A name that tells no format falls back to picture,
    // which the next test then refuses like any other format that is not GIF.
    const Format format = to ? *to : formatOfPath(output).value_or(Format::picture);
    if (format != Format::gif) {
        throw UsageError{"--delay goes with GIF output"};
    }
    checkFormatOptions(options, format);
    const std::optional<long> delay = wholeNumber(options.value("--delay"), 10, longestGifDelay_ms);
    // The range alone is not enough: 15 lies within it but leaves 5 when divided by 10, and a GIF
    // could not hold it exactly.
    if (!delay || *delay % 10 != 0) {
        throw UsageError{
            "--delay takes milliseconds, a multiple of 10 (a GIF counts hundredths of "
            "a second) from 10 to 655350, not " +
            options.value("--delay")};
    }
    if (options.names.empty()) {
        throw UsageError{"no input given"};
    }
    ConvertSettings settings = convertSettings(options);
    settings.quiet = options.has("--quiet");
    checkOutputs(options.names, {output});
    return writeAnimation(options.names, output, settings, *delay, err, interrupts)
               ? exitDone
               : exitInputFailed;
}

}  // namespace

int convertCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   SignalInterrupts& interrupts) {
    // The flag beside each option says whether it takes a value: those with true are read through
    // value(), the others only through has().
    const ParsedOptions options =
        parseOptions(arguments, withInputOptions({{"--to", true},
                                                  {"-o", true},
                                                  {"--scale", true},
                                                  {"--transparent", false},
                                                  {"--name", true},
                                                  {"--palette", false},
                                                  {"--line", true},
                                                  {"--step", true},
                                                  {"--quiet", false},
                                                  {"--delay", true}}));
    // Help is answered before the parse error is looked at, so a request for help is not turned
    // into a usage error.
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
            throw UsageError{
                "--to takes picture, png, gif, bmp, pcx, c, asm, gas, bas, raw or json, not " +
                options.value("--to")};
        }
    }
    const std::vector<std::string>& names = options.names;
    // This must come before the choice of batch below, which would take the -o of an animation for
    // a directory.
    if (options.has("--delay")) {
        return animationCommand(options, to, err, interrupts);
    }
    // Two names with --to and no -o mean INPUT OUTPUT; any other count with --to means a batch
    // into the current directory. So --to png a b converts a to b, while --to png a b c makes
    // three outputs. To convert exactly two inputs as a batch, -o has to be given.
    const bool batch = options.has("-o") || (to && names.size() != 2);
    const std::string directory = options.has("-o") ? options.value("-o") : ".";
    std::vector<ConversionJob> jobs;
    if (batch) {
        if (!to) {
            throw UsageError{"-o DIR goes with --to FORMAT"};
        }
        if (names.empty()) {
            throw UsageError{"no input given"};
        }
        if (directory.empty() || directory == standardStream) {
            throw UsageError{"-o takes a directory"};
        }
        // A batch output takes its name from its input, so standard input cannot be part of one.
        // Inputs from different directories can share a base name and so come to the same output
        // path; the full list goes to checkOutputs before anything is converted.
        for (const std::string& input : names) {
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
        // Only a command line with neither -o nor --to gets here with a count other than two,
        // since --to would have made it a batch.
        if (names.size() != 2) {
            throw UsageError{"give INPUT OUTPUT, or --to FORMAT and the inputs"};
        }
        const std::optional<Format> named = formatOfPath(names[1]);
        if (!to && !named) {
            throw UsageError{"cannot tell the format of " + names[1] +
                             " from its name; give --to FORMAT"};
        }
        // An explicit --to overrides what the output's name says. When --to is absent, named holds
        // a value, as the test above has thrown otherwise.
        jobs.push_back({names[0], names[1], to ? *to : *named});
    }
    // The first job can stand for all: a batch gives each job the same format, and both branches
    // above leave at least one job.
    checkFormatOptions(options, jobs.front().format);
    ConvertSettings settings = convertSettings(options);
    settings.quiet = options.has("--quiet");
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    for (const ConversionJob& job : jobs) {
        inputs.push_back(job.input);
        outputs.push_back(job.output);
    }
    // Comes before makeDirectory, so that a command line refused here leaves no new directory
    // behind.
    checkOutputs(inputs, outputs);
    // Declared outside the if because settings keeps a plain pointer to it, which has to stay
    // valid until runConversions returns.
    console::file_system::SaveFolders saveFolders;
    if (batch) {
        // Each output is whole or not there; they are made durable all at
        // once at the end, which costs a batch of thousands one sync. The
        // walk to their folder and what it is like are looked up once.
        settings.durable = false;
        settings.saveFolders = &saveFolders;
        try {
            makeDirectory(directory);
        } catch (const ToolError& error) {
            err << fileMessage(directory, error.what());
            return exitInputFailed;
        }
    }
    // A big batch has the file system begin writing its outputs back when
    // it is half done, so that most of the closing sync's wait goes on
    // while the rest are converted; for a few outputs that would be one
    // sync more for nothing.
    OutputsSync outputsSync(directory);
    // Stays empty for a single conversion or a small batch, so runConversions has to accept an
    // empty function. The lambda refers to outputsSync, which lives until this function returns.
    std::function<void()> halfway;
    if (batch && jobs.size() >= earlySyncOutputs) {
        halfway = [&outputsSync] { outputsSync.startEarly(); };
    }
    const bool allDone = runConversions(jobs, settings, err, interrupts, halfway);
    // Runs even when some conversions failed, so that the outputs that were written are still
    // synced. If the sync itself fails, the command reports failure although every conversion may
    // have succeeded.
    if (batch) {
        try {
            outputsSync.finish();
        } catch (const ToolError& error) {
            err << fileMessage(directory, error.what());
            return exitInputFailed;
        }
    }
    return allDone ? exitDone : exitInputFailed;
}

}  // namespace picture_tools
