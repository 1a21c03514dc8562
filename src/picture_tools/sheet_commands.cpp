// Sheets: every picture is read before the sheet is written, and the
// whole sheet before any of its pictures is, so that a failed input leaves
// no part of the output behind.
#include "picture_tools/sheet_commands.h"

#include "picture_tools/command_support.h"
#include "picture_tools/convert.h"
#include "picture_tools/input_file.h"
#include "picture_tools/output_file.h"
#include "picture_tools/picture_file.h"
#include "picture_tools/sheet.h"
#include "picture_tools/tool_help.h"
#include "picture_tools/tools.h"

namespace picture_tools {

// Options, output names and layout are settled first, and a fault in them is thrown as UsageError.
// Only then are the pictures loaded, and the sheet is written if all of them did. A ToolError from
// loading or writing becomes a message and exitInputFailed; Interrupted passes to the caller.
int sheetCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 SignalInterrupts& interrupts) {
    const ParsedOptions options = parseOptions(arguments, withMatch({{"-o", true},
                                                                     {"--columns", true},
                                                                     {"--scale", true},
                                                                     {"--transparent", false},
                                                                     {"--data", true},
                                                                     {"--quiet", false}}));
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
    const bool quiet = options.has("--quiet");
    // 0 tells sheetLayout that no --columns was given; the option itself cannot produce it, since
    // its range starts at 1.
    int columns = 0;
    if (options.has("--columns")) {
        const std::optional<long> given =
            wholeNumber(options.value("--columns"), 1, largestSheetSide);
        if (!given) {
            throw UsageError{"--columns takes a whole number from 1, not " +
                             options.value("--columns")};
        }
        // The range ends at largestSheetSide, 65535, so the narrowing to int loses nothing.
        columns = static_cast<int>(*given);
    }
    const std::string output = options.value("-o");
    // Asked for even when the option is absent; the result is used only where has() says that it
    // was given.
    const std::string data = options.value("--data");
    std::vector<std::string> outputs = {output};
    if (options.has("--data")) {
        if (data.empty() || data == standardStream) {
            throw UsageError{"--data takes a file name"};
        }
        outputs.push_back(data);
    }
    // Done before any picture is read, so a sheet or data file that would overwrite an input is
    // refused while nothing has been touched.
    checkOutputs(options.names, outputs);
    SheetLayout layout;
    try {
        // The count of names is enough for the layout, so it is made before the loading. One that
        // cannot be made comes from what was asked for on the command line, hence the change from
        // ToolError to UsageError.
        layout = sheetLayout(static_cast<long>(options.names.size()), columns, scale);
    } catch (const ToolError& error) {
        throw UsageError{error.what()};
    }

    std::vector<Colours> pictures;
    bool failed = false;
    // A failure does not end the loop, so one run reports each bad input. Pictures are kept in the
    // order of the names, the order sheetData is given them in. After a failure there are fewer
    // pictures than the layout was made for, so they must not reach sheetPng.
    for (const std::string& name : options.names) {
        try {
            LoadedPicture loaded = loadPicture(name, choice, interrupts);
            // --quiet drops warnings and notes, not the failure messages below.
            if (!quiet) {
                err << loaded.warnings
                    << approximationNote(name, loaded.approximation, choice.metric);
            }
            pictures.push_back(loaded.picture.colours);
        } catch (const ToolError& error) {
            err << fileMessage(name, error.what());
            failed = true;
        }
    }
    if (failed) {
        err << fileMessage(output, "not written, since a picture failed");
        return exitInputFailed;
    }
    // Names the file in hand for the message below. When the data file fails, the sheet has
    // already been written and stays.
    std::string written = output;
    try {
        writeOutput(output, sheetPng(pictures, layout, options.has("--transparent")), true,
                    interrupts);
        if (options.has("--data")) {
            written = data;
            writeOutput(data, sheetData(options.names, layout), true, interrupts);
        }
    } catch (const ToolError& error) {
        err << fileMessage(written, error.what());
        return exitInputFailed;
    }
    return exitDone;
}

// Reads the whole sheet before it names, checks or writes an output. After that, a picture that
// cannot be written is reported and the others are still tried, but the exit status tells of the
// failure.
int sliceCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 SignalInterrupts& interrupts) {
    const ParsedOptions options =
        parseOptions(arguments, withMatch({{"-o", true}, {"--scale", true}, {"--quiet", false}}));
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
    // Standard input has no name to build on, so without -o its pictures become ./sheet-1.txt,
    // ./sheet-2.txt and so on.
    const std::string stem =
        directory + "/" + (sheetName == standardStream ? "sheet" : baseName(sheetName)) + "-";

    std::vector<Colours> pictures;
    try {
        // The reading goes by input.path, while messages keep sheetName, the name that the user
        // gave.
        const InputFile input = openInput(sheetName, interrupts);
        if (input.kind != InputKind::png) {
            throw ToolError("not a PNG file");
        }
        Approximation approximation;
        pictures = readPngSheet(input.path, scale, choice, interrupts, approximation);
        if (!options.has("--quiet")) {
            err << approximationNote(sheetName, approximation, choice.metric);
        }
    } catch (const ToolError& error) {
        err << fileMessage(sheetName, error.what());
        return exitInputFailed;
    }
    std::vector<std::string> outputs;
    // Numbers count from 1 in the order of readPngSheet, row by row from the top left. They are
    // not padded, so a plain sort by name puts 10 before 2.
    for (std::size_t number = 1; number <= pictures.size(); ++number) {
        outputs.push_back(stem + std::to_string(number) + ".txt");
    }
    // The output names depend on how many pictures the sheet held, so this check has to wait for
    // the reading; it still comes before the directory or a file is made.
    checkOutputs(options.names, outputs);
    try {
        makeDirectory(directory);
    } catch (const ToolError& error) {
        err << fileMessage(directory, error.what());
        return exitInputFailed;
    }
    bool allWritten = true;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        try {
            // The false asks for no durable write of each file; syncOutputs is called once for the
            // directory after the loop instead.
            writePictureFile(outputs[i], pictureOfColours(pictures[i]), false, interrupts);
        } catch (const ToolError& error) {
            err << fileMessage(outputs[i], error.what());
            allWritten = false;
        }
    }
    // Reached even when some pictures failed, so those that were written are synced too. A failure
    // here fails the command although the files may all have been written.
    try {
        syncOutputs(directory);
    } catch (const ToolError& error) {
        err << fileMessage(directory, error.what());
        return exitInputFailed;
    }
    return allWritten ? exitDone : exitInputFailed;
}

}  // namespace picture_tools
