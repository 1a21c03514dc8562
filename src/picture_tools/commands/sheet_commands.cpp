// Sheets: every picture is read before the sheet is written, and the
// whole sheet before any of its pictures is, so that a failed input leaves
// no part of the output behind.
#include "picture_tools/commands/sheet_commands.h"

#include "console/files/save_folders.h"

#include "console/files/file_names.h"
#include "picture_tools/commands/convert.h"
#include "picture_tools/commands/sheet.h"
#include "picture_tools/commands/tools.h"
#include "picture_tools/files/input_file.h"
#include "picture_tools/files/output_file.h"
#include "picture_tools/files/picture_file.h"
#include "picture_tools/input/json_input.h"
#include "picture_tools/input/json_reader.h"
#include "picture_tools/input/png_decoder.h"
#include "picture_tools/options/command_support.h"
#include "picture_tools/options/tool_help.h"

#include <set>

namespace picture_tools {

namespace {

// --tile W,H: each from 1 to the largest side of a sheet.
std::optional<std::pair<long, long>> tileSize(std::string_view text) {
    // Splits at the first comma, so 16,24 gives 16 and 24; whatever follows that comma, even
    // another one, is taken as the height. A missing comma or a side out of range gives nothing,
    // and the caller words the error.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<long> width = wholeNumber(text.substr(0, comma), 1, largestSheetSide);
    const std::optional<long> height = wholeNumber(text.substr(comma + 1), 1, largestSheetSide);
    if (!width || !height) {
        return std::nullopt;
    }
    return std::pair{*width, *height};
}

// The frames of a sheet's data, with the picture file each goes to:
// DIR/NAME.txt, NAME being the frame's filename without its directories
// and its extension. Only the last part of a name is ever taken, so that
// data from elsewhere cannot send a file out of DIR.
struct DataFrames {
    // The two lists run in step: outputs[i] is the file for the picture cut at places[i], so an
    // entry is added to both or to neither.
    std::vector<SheetPlace> places;
    std::vector<std::string> outputs;
};

// Reads and checks the whole list before giving any of it back, so one bad frame refuses the data
// before a picture file is written. Failures are ToolErrors without the file's name, which the
// caller puts in front.
DataFrames dataFrames(const std::string& data, const std::string& directory,
                      host::InterruptSource& interrupts) {
    const InputFile input = openInput(data, interrupts);
    if (!input.opened.valid()) {
        throw ToolError(openFailure(input));
    }
    const std::vector<std::uint8_t> bytes = inputBytes(input, largestJsonBytes, interrupts);
    // The view looks straight into bytes without a copy, so bytes has to stay alive and unchanged
    // while the JSON is read.
    const std::vector<SheetFrame> frames = sheetFramesFromJson(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    DataFrames result;
    std::set<std::string> names;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::string name = baseName(frames[i].filename);
        // A JSON string can carry a zero character, which would end the path early when it is
        // handed to the system as a C string. Messages count frames from 1.
        if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos) {
            throw ToolError("frame " + std::to_string(i + 1) + ": its filename \"" +
                            frames[i].filename + "\" gives no name for a picture file");
        }
        // insert gives false for a name already in the set. Frames named x/hero.png and y/hero.gif
        // both come down to hero, and the second picture would replace the first.
        if (!names.insert(name).second) {
            throw ToolError("frame " + std::to_string(i + 1) + ": its filename \"" +
                            frames[i].filename + "\" gives " + name +
                            ".txt, as an earlier frame's does");
        }
        result.places.push_back(frames[i].place);
        result.outputs.push_back(directory + "/" + name + ".txt");
    }
    return result;
}

}  // namespace

// Settles everything the command line can get wrong first, then reads all the pictures, then
// writes the sheet and, if asked for, its data. Usage mistakes are thrown; failures of files are
// written to err and give exitInputFailed.
int sheetCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 SignalInterrupts& interrupts) {
    const ParsedOptions options =
        parseOptions(arguments, withInputOptions({{"-o", true},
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
    const ReadChoices choices = readChoices(options);
    const int scale = scaleOption(options);
    const bool quiet = options.has("--quiet");
    // 0 stays when --columns is absent and makes sheetLayout put all the pictures in one row. The
    // option itself cannot give 0, as its range begins at 1.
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
    // Both files go into one list, so that checkOutputs sees the data file together with the sheet
    // and the inputs.
    std::vector<std::string> outputs = {output};
    if (options.has("--data")) {
        if (data.empty() || data == standardStream) {
            throw UsageError{"--data takes a file name"};
        }
        outputs.push_back(data);
    }
    checkOutputs(options.names, outputs);
    SheetLayout layout;
    // The count, the columns and the scale all come from the command line, so a layout that is too
    // large is turned into a usage error, before the inputs are read.
    try {
        layout = sheetLayout(static_cast<long>(options.names.size()), columns, scale);
    } catch (const ToolError& error) {
        throw UsageError{error.what()};
    }

    const std::optional<std::vector<Colours>> pictures =
        loadAllPictures(options.names, output, choices, quiet, err, interrupts);
    // loadAllPictures has already told err which input failed and why, so only the exit status is
    // left to give.
    if (!pictures) {
        return exitInputFailed;
    }
    // Follows which file is being written, so that the one handler below names the right one.
    std::string written = output;
    try {
        writeOutput(output, sheetPng(*pictures, layout, options.has("--transparent")), true,
                    interrupts);
        if (options.has("--data")) {
            written = data;
            // The names go in the order in which the pictures were loaded and with the same
            // layout, which is what makes the listed places match the sheet.
            writeOutput(data, sheetData(options.names, layout), true, interrupts);
        }
    } catch (const ToolError& error) {
        err << fileMessage(written, error.what());
        return exitInputFailed;
    }
    return exitDone;
}

// There are three ways to find the pictures on the sheet: by blocks of cells, by tiles of one
// size, or by places listed in a data file. The pictures are all read into memory before the
// output directory is made or a file is written.
int sliceCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 SignalInterrupts& interrupts) {
    const ParsedOptions options = parseOptions(arguments, withInputOptions({{"-o", true},
                                                                            {"--scale", true},
                                                                            {"--tile", true},
                                                                            {"--data", true},
                                                                            {"--quiet", false}}));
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
    const ReadChoices choices = readChoices(options);
    const int scale = scaleOption(options);
    // Each of the three options picks a different way of finding the pictures, so they exclude one
    // another. Giving none of them is allowed and means blocks.
    const int placeOptions = (options.has("--scale") ? 1 : 0) + (options.has("--tile") ? 1 : 0) +
                             (options.has("--data") ? 1 : 0);
    if (placeOptions > 1) {
        throw UsageError{"give one of --scale, --tile and --data"};
    }
    // True both for --scale and for no place option at all. It decides below which reader is used
    // and whether a PNG can be streamed.
    const bool byBlocks = !options.has("--tile") && !options.has("--data");
    if (byBlocks && hasSizeOption(options)) {
        throw UsageError{"--fit, --crop and --resize go with --tile W,H or --data JSON"};
    }
    std::optional<std::pair<long, long>> tile;
    if (options.has("--tile")) {
        tile = tileSize(options.value("--tile"));
        if (!tile) {
            throw UsageError{"--tile takes W,H, a tile's width and height in pixels, not " +
                             options.value("--tile")};
        }
        // Without a way to fit other sizes, the tile itself must pass the size check. Its size is
        // known already, so the mistake is reported before the sheet is opened; the places of
        // --data are not known yet and get no such check here.
        if (choices.size.way == SizeWay::blocks) {
            try {
                checkBlocksSize(tile->first, tile->second);
            } catch (const ToolError&) {
                throw UsageError{"a tile of " + sizeText(tile->first, tile->second) +
                                 " is no picture of 20 x 20 (nor an enlarged one): give --fit "
                                 "pad, --crop X,Y or --resize"};
            }
        }
    }
    const std::string& sheetName = options.names.front();
    const std::string directory = options.has("-o") ? options.value("-o") : ".";
    if (directory.empty() || directory == standardStream) {
        throw UsageError{"-o takes a directory"};
    }
    const std::string data = options.value("--data");
    if (options.has("--data") && (data.empty() || data == standardStream)) {
        throw UsageError{"--data takes a file name"};
    }
    // The start of the numbered names: hero.png gives ./hero-1.txt, ./hero-2.txt and so on, and
    // standard input uses sheet in place of a name. With --data the names come from the frames
    // instead.
    const std::string stem =
        directory + "/" + (sheetName == standardStream ? "sheet" : baseName(sheetName)) + "-";

    // Stays empty unless --data is given. It is read in its own try, ahead of the sheet, so that
    // an error in it is reported under the data file's name.
    DataFrames frames;
    if (options.has("--data")) {
        try {
            frames = dataFrames(data, directory, interrupts);
        } catch (const ToolError& error) {
            err << fileMessage(data, error.what());
            return exitInputFailed;
        }
    }
    std::vector<Colours> pictures;
    // Everything from opening the sheet to reading its last picture is in one try, as each failure
    // in it is reported under the sheet's name.
    try {
        const InputFile input = openInput(sheetName, interrupts);
        if (!input.opened.valid()) {
            throw ToolError(openFailure(input));
        }
        if (!isImageKind(input.kind)) {
            throw ToolError(input.kind == InputKind::other
                                ? refusalOf(input.what)
                                : "it is no image (PNG, BMP, GIF, PCX, ILBM, QOI or TGA)");
        }
        // A PNG sheet read by blocks streams from its file; anything else
        // is read once into memory.
        std::vector<std::uint8_t> bytes;
        // Declared after bytes so that it is destroyed first: a decoder made from bytes must not
        // outlive them.
        std::unique_ptr<RasterSource> source;
        if (input.kind == InputKind::png && byBlocks) {
            source = std::make_unique<PngDecoder>(input.path, interrupts);
        } else {
            bytes = inputBytes(input, spoolLimit, interrupts);
            source = imageDecoder(bytes, input.kind, interrupts);
        }
        Approximation approximation;
        if (byBlocks) {
            pictures = readSheetByBlocks(*source, scale, choices.colours, approximation);
        } else {
            pictures = readSheetPlaces(
                *source,
                [&](long width, long height) {
                    return tile ? tilePlaces(width, height, tile->first, tile->second)
                                : frames.places;
                },
                choices, approximation);
        }
        if (!options.has("--quiet")) {
            err << approximationNote(sheetName, approximation, choices.colours.metric);
        }
    } catch (const ToolError& error) {
        err << fileMessage(sheetName, error.what());
        return exitInputFailed;
    }
    // From here on outputs[i] is the file for pictures[i]. With --data the names are ready;
    // otherwise they are made now, numbered from 1, since the count is known only once the sheet
    // has been read.
    std::vector<std::string> outputs = frames.outputs;
    if (!options.has("--data")) {
        for (std::size_t number = 1; number <= pictures.size(); ++number) {
            outputs.push_back(stem + std::to_string(number) + ".txt");
        }
    }
    // The data file is read too, so it is listed as an input beside the sheet when the outputs are
    // checked.
    std::vector<std::string> inputs = options.names;
    if (options.has("--data")) {
        inputs.push_back(data);
    }
    // Has to wait until the names are complete, but still comes before the directory is made.
    checkOutputs(inputs, outputs);
    try {
        makeDirectory(directory);
    } catch (const ToolError& error) {
        err << fileMessage(directory, error.what());
        return exitInputFailed;
    }
    // A picture that cannot be written is reported and the loop goes on with the rest; this
    // remembers the failure for the exit status.
    bool allWritten = true;
    // Shared by all the writes of the loop, which go to the same directory.
    console::file_system::SaveFolders saveFolders;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        try {
            writePictureFile(outputs[i], pictureOfColours(pictures[i]), false, interrupts,
                             &saveFolders);
        } catch (const ToolError& error) {
            err << fileMessage(outputs[i], error.what());
            allWritten = false;
        }
    }
    // One sync after the loop serves all the files, and it runs even if some of them failed. If it
    // fails, the command fails too, whatever allWritten says.
    try {
        syncOutputs(directory);
    } catch (const ToolError& error) {
        err << fileMessage(directory, error.what());
        return exitInputFailed;
    }
    return allWritten ? exitDone : exitInputFailed;
}

}  // namespace picture_tools
