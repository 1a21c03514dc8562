// The subcommands: their options checked whole before anything is read or
// written (a usage error does nothing), then the work. check and palette
// are short enough to live here.
#include "picture_tools/commands/tools.h"

#include "picture_tools/commands/check.h"
#include "picture_tools/commands/convert_command.h"
#include "picture_tools/commands/sheet_commands.h"
#include "picture_tools/files/input_file.h"
#include "picture_tools/files/output_file.h"
#include "picture_tools/files/signal_interrupts.h"
#include "picture_tools/options/command_support.h"
#include "picture_tools/options/tool_help.h"
#include "picture_tools/options/tool_options.h"
#include "picture_tools/output/code_export.h"
#include "picture_tools/output/palette_files.h"

#include "host/tables/printable_text.h"

#include <new>

namespace picture_tools {

namespace {

// Everything that check says, the verdicts too, goes to out.
int check(const std::vector<std::string>& arguments, std::ostream& out, std::ostream&,
          SignalInterrupts& interrupts) {
    // Both options are plain switches, asked for only with has() in the loop below; neither has a
    // value read from it.
    constexpr OptionSpec specs[] = {{"--strict", false}, {"--lf", false}};
    const ParsedOptions options = parseOptions(arguments, specs);
    // Help comes first, so when it is asked for, neither a parse error nor a missing picture name
    // is looked at.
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
        // The picture is checked before its result is joined to allPass. Calling checkPicture
        // after the && would skip every picture that follows a failure; as it is, when the second
        // of three fails, the third is still reported and the status is 1.
        const bool passes =
            checkPicture(name, options.has("--strict"), options.has("--lf"), out, interrupts);
        allPass = allPass && passes;
    }
    return allPass ? exitDone : exitInputFailed;
}

int palette(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
            SignalInterrupts& interrupts) {
    constexpr OptionSpec specs[] = {{"--to", true}, {"--name", true}};
    const ParsedOptions options = parseOptions(arguments, specs);
    if (options.help) {
        out << paletteHelp();
        return exitDone;
    }
    if (!options.error.empty()) {
        throw UsageError{options.error};
    }
    // Exactly one name is taken: none and two are both usage errors.
    if (options.names.size() != 1) {
        throw UsageError{"give one OUTPUT"};
    }
    const std::string& output = options.names.front();
    // A given --to decides alone, so `--to hex colours.act` writes hex whatever the name ends in.
    // A --to that is not known is an error and does not fall back to the name.
    std::optional<PaletteFormat> format = options.has("--to")
                                              ? paletteFormatByName(options.value("--to"))
                                              : paletteFormatOfPath(output);
    if (!format) {
        throw UsageError{options.has("--to")
                             ? "--to takes gpl, pal, hex, act, bin, asm or gas, not " +
                                   options.value("--to")
                             : "cannot tell the palette format of " + output +
                                   " from its name (.gpl .pal .hex .act .bin .asm .inc .s); "
                                   "give --to"};
    }
    // Only these two formats accept a --name; the flag serves to refuse it for the others.
    const bool code = *format == PaletteFormat::nasm || *format == PaletteFormat::gas;
    // The default label comes from the output's name: "art/vga.asm" has the base name "vga", which
    // cIdentifier then turns into an identifier.
    std::string label = cIdentifier(output == standardStream ? "palette" : baseName(output));
    if (options.has("--name")) {
        if (!code) {
            throw UsageError{"--name goes with asm and gas output"};
        }
        // A name from the command line is refused when it is no identifier, not altered to fit as
        // the default one is.
        label = options.value("--name");
        if (!isCIdentifier(label)) {
            throw UsageError{nameError(label)};
        }
    }
    // ToolError has to be caught here, as runTool has no handler for it. Interrupted is left to
    // pass, and runTool reports it.
    try {
        writeOutput(output, paletteFile(*format, label), true, interrupts);
    } catch (const ToolError& error) {
        err << fileMessage(output, error.what());
        return exitInputFailed;
    }
    return exitDone;
}

// The subcommands by name. Each throws UsageError for a mistake on its
// command line, before anything is read or written.
struct Tool {
    std::string_view name;
    int (*run)(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
               SignalInterrupts& interrupts);
};

// Both isToolName and runTool look names up here, so a new row makes a subcommand known to both at
// once.
constexpr Tool tools[] = {
    {"convert", convertCommand}, {"check", check},        {"palette", palette},
    {"sheet", sheetCommand},     {"slice", sliceCommand},
};

// The match is exact, and an empty name finds nothing. The pointer is into the static table, so it
// stays valid and nobody frees it.
const Tool* toolNamed(std::string_view name) {
    for (const Tool& tool : tools) {
        if (tool.name == name) {
            return &tool;
        }
    }
    return nullptr;
}

}  // namespace

bool isToolName(std::string_view name) {
    return toolNamed(name) != nullptr;
}

int runTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    // Made outside the try so that it outlives the handlers and the flushes. Inside, it would be
    // gone before a handler ran, and an interrupt held back could end the process before its
    // message was written.
    SignalInterrupts interrupts;
    // front() and begin() + 1 are undefined on an empty vector, hence the two tests. With no
    // arguments the command is empty, no tool matches, and the result is a usage error.
    const std::string command = arguments.empty() ? std::string() : arguments.front();
    const std::vector<std::string> rest(arguments.begin() + (arguments.empty() ? 0 : 1),
                                        arguments.end());
    int status = exitUsage;
    try {
        const Tool* tool = toolNamed(command);
        if (tool == nullptr) {
            throw UsageError{"unknown command " + command};
        }
        status = tool->run(rest, out, err, interrupts);
    } catch (const UsageError& usage) {
        // The message can quote the command line as typed, such as an unknown command or a wrong
        // --to, so it goes through printableName like the command itself.
        err << "zebo: " << host::printableName(usage.message) << "\nTry 'zebo "
            << host::printableName(command) << " --help'.\n";
        status = exitUsage;
    } catch (const Interrupted&) {
        err << "zebo: interrupted\n";
        status = exitInputFailed;
    } catch (const std::bad_alloc&) {
        // Whatever was being written was not finished, and so is not there.
        err << "zebo: out of memory\n";
        status = exitInputFailed;
    }
    // Flushed while the signals are still blocked: text left in a buffer would be lost if a
    // waiting signal ended the process on return.
    out.flush();
    err.flush();
    // Leaving here unblocks the signals: an interrupt that stopped the work
    // now ends the process, as it would have at once.
    return status;
}

}  // namespace picture_tools
