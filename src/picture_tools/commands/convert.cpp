// Reading any input into a picture, and writing a picture in any format.
#include "picture_tools/commands/convert.h"

#include "console/files/file_system.h"
#include "picture_tools/commands/check.h"
#include "picture_tools/files/input_file.h"
#include "picture_tools/files/output_file.h"
#include "picture_tools/files/picture_file.h"
#include "picture_tools/input/json_input.h"
#include "picture_tools/input/json_reader.h"
#include "picture_tools/output/code_export.h"
#include "picture_tools/output/image_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace picture_tools {

namespace {

namespace fs = console::file_system;

// Reads inputs of differing kinds into one Picture and turns a Picture into the bytes of a chosen
// format. loadPicture picks the reader by the kind that openInput found, and reports failure by
// throwing ToolError. loadAllPictures calls it for a list of names, turns those errors into
// messages and gives back all the pictures or none. On the way out, storePicture has exportBytes
// make the whole output in memory before writeOutput is called.
Picture loadRaw(const InputFile& input, host::InterruptSource& interrupts) {
    if (input.size != rawSize) {
        throw ToolError("it is " + std::to_string(input.size) +
                        (input.size == 1 ? " byte" : " bytes") +
                        "; a raw picture is 400 bytes, one colour a cell");
    }
    const std::vector<std::uint8_t> bytes = inputBytes(input, rawSize, interrupts);
    // The size tested above was taken when the input was opened, and the read may still give fewer
    // bytes. The copy below has no bounds check of its own, so the count must be exact.
    if (bytes.size() != rawSize) {
        throw ToolError("cannot read the 400 bytes of the raw picture");
    }
    Colours colours{};
    std::copy(bytes.begin(), bytes.end(), colours.begin());
    return pictureOfColours(colours);
}

// A name from the settings is used exactly as given; only one derived from the input goes through
// cIdentifier. Standard input has no file name to derive from, so it counts as "picture".
std::string identifierFor(const std::string& inputName, const ConvertSettings& settings) {
    if (!settings.name.empty()) {
        return settings.name;
    }
    return cIdentifier(inputName == standardStream ? "picture" : baseName(inputName));
}

std::string exportBytes(const Picture& picture, Format format, const std::string& output,
                        const std::string& inputName, const ConvertSettings& settings) {
    const Colours& colours = picture.colours;
    switch (format) {
    case Format::png:
        return imageFileBytes(ImageFormat::png, colours, {settings.scale, settings.transparent});
    case Format::gif:
        return imageFileBytes(ImageFormat::gif, colours, {settings.scale, settings.transparent});
    case Format::bmp:
        // BMP and PCX are written without transparency even when the settings ask for it.
        return imageFileBytes(ImageFormat::bmp, colours, {settings.scale, false});
    case Format::pcx:
        return imageFileBytes(ImageFormat::pcx, colours, {settings.scale, false});
    case Format::c:
        return cSource(colours, identifierFor(inputName, settings), settings.palette,
                       hasExtension(output, ".h"));
    case Format::nasm:
        return nasmSource(colours, identifierFor(inputName, settings), settings.palette);
    case Format::gas:
        return gasSource(colours, identifierFor(inputName, settings), settings.palette);
    case Format::basic:
        return basicData(colours, settings.firstLine, settings.step);
    case Format::raw:
        return rawBytes(colours);
    case Format::json:
        return jsonPixels(colours);
    case Format::picture:
        // This format is given the whole picture, values included, where the others get the
        // colours alone.
        return pictureFileText(picture);
    }
    return {};
}

}  // namespace

// Error texts thrown here don't add the input's name; the caller puts it in front, as
// loadAllPictures does with fileMessage. The warnings, by contrast, already carry it. They are
// filled for picture files only, and the approximation is passed on for images only.
LoadedPicture loadPicture(const std::string& name, const ReadChoices& choices,
                          host::InterruptSource& interrupts) {
    const InputFile input = openInput(name, interrupts);
    LoadedPicture loaded;
    switch (input.kind) {
    case InputKind::raw:
        loaded.picture = loadRaw(input, interrupts);
        break;
    case InputKind::json: {
        const std::vector<std::uint8_t> bytes = inputBytes(input, largestJsonBytes, interrupts);
        loaded.picture = pictureOfColours(pictureFromJson(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
        break;
    }
    case InputKind::other:
        throw ToolError(refusalOf(input.what));
    case InputKind::picture: {
        const PictureFileRead read =
            readPictureFile(input, choices.bareLineFeedEndsLine, interrupts);
        if (!read.ok()) {
            // itemsRead counts the items that were read well, so after 12 good ones the message
            // names item 13. A file that never opened has no item to name.
            throw ToolError(read.opened ? itemPlace(read.itemsRead + 1) + ": " + read.failure
                                        : read.failure);
        }
        loaded.picture = read.picture;
        for (const std::string& warning :
             pictureWarnings(read, input, choices.bareLineFeedEndsLine, name, interrupts)) {
            loaded.warnings += fileMessage(name, "warning: " + warning);
        }
        break;
    }
    case InputKind::png:
    case InputKind::bmp:
    case InputKind::gif:
    case InputKind::pcx:
    case InputKind::ilbm:
    case InputKind::qoi:
    case InputKind::tga: {
        // The bytes are declared before the decoder, so they outlive it.
        const std::vector<std::uint8_t> bytes = inputBytes(input, spoolLimit, interrupts);
        const std::unique_ptr<RasterSource> decoder = imageDecoder(bytes, input.kind, interrupts);
        loaded.picture =
            pictureOfColours(readImagePicture(*decoder, choices, loaded.approximation));
        break;
    }
    }
    return loaded;
}

// An empty list of names gives an empty vector, which is not the nullopt of a failure.
std::optional<std::vector<Colours>> loadAllPictures(const std::vector<std::string>& names,
                                                    const std::string& output,
                                                    const ReadChoices& choices, bool quiet,
                                                    std::ostream& err,
                                                    host::InterruptSource& interrupts) {
    std::vector<Colours> pictures;
    pictures.reserve(names.size());
    bool failed = false;
    for (const std::string& name : names) {
        // The try is inside the loop so that one bad input does not hide the others: if the second
        // of three fails, the third is still read and its own messages appear.
        try {
            const LoadedPicture loaded = loadPicture(name, choices, interrupts);
            // Quiet drops warnings and approximation notes, but the errors below are still
            // written.
            if (!quiet) {
                err << loaded.warnings
                    << approximationNote(name, loaded.approximation, choices.colours.metric);
            }
            pictures.push_back(loaded.picture.colours);
        } catch (const ToolError& error) {
            err << fileMessage(name, error.what());
            failed = true;
        }
    }
    // After a failure the vector is shorter than the list of names and its positions no longer
    // match, so it is not handed back.
    if (failed) {
        err << fileMessage(output, "not written, since a picture failed");
        return std::nullopt;
    }
    return pictures;
}

// A ToolError from making the bytes leaves the output untouched, since writeOutput has not yet
// been called.
void storePicture(const Picture& picture, Format format, const std::string& output,
                  const std::string& inputName, const ConvertSettings& settings,
                  host::InterruptSource& interrupts) {
    // Standard output, which may be a pipe, a terminal or a file opened for
    // appending, none of which a save may replace, gets the bytes as they
    // are; a file the safe replace.
    writeOutput(output, exportBytes(picture, format, output, inputName, settings), settings.durable,
                interrupts, settings.saveFolders);
}

}  // namespace picture_tools
