// Reading any input into a picture, and writing a picture in any format.
#include "picture_tools/convert.h"

#include "console/files/file_system.h"
#include "picture_tools/check.h"
#include "picture_tools/code_export.h"
#include "picture_tools/image_files.h"
#include "picture_tools/input_file.h"
#include "picture_tools/output_file.h"
#include "picture_tools/picture_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace picture_tools {

namespace {

namespace fs = console::file_system;

// Opens the path anew because the descriptor in InputFile already stands after the bytes read
// ahead. A longer file is accepted and its remaining bytes are ignored.
Picture loadRaw(const std::string& path) {
    fs::Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    Colours colours{};
    std::size_t done = 0;
    // One read may return less than was asked: after 150 of the 400 bytes, the next asks for 250
    // at offset 150. If the open failed, the loop is skipped and done stays 0, which the size test
    // below turns into the error.
    while (fd.valid() && done < colours.size()) {
        const ssize_t got = ::read(fd.get(), colours.data() + done, colours.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // The end of the file and a real error both stop the loop, and both give the same message
        // if bytes are lacking.
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    if (done != colours.size()) {
        throw ToolError("cannot read the 400 bytes of the raw picture");
    }
    return pictureOfColours(colours);
}

// A name from the settings is used as it is; only one derived from the input goes through
// cIdentifier, "art/face.txt" starting from "face".
std::string identifierFor(const std::string& inputName, const ConvertSettings& settings) {
    if (!settings.name.empty()) {
        return settings.name;
    }
    return cIdentifier(inputName == standardStream ? "picture" : baseName(inputName));
}

// Builds the whole output in memory. inputName serves only to name the data in the C, nasm and gas
// formats.
std::string exportBytes(const Picture& picture, Format format, const std::string& output,
                        const std::string& inputName, const ConvertSettings& settings) {
    const Colours& colours = picture.colours;
    switch (format) {
    case Format::png:
        return imageFileBytes(ImageFormat::png, colours, {settings.scale, settings.transparent});
    case Format::gif:
        return imageFileBytes(ImageFormat::gif, colours, {settings.scale, settings.transparent});
    case Format::bmp:
        // For bmp and pcx the transparent setting is dropped without a message; only png and gif
        // are passed it.
        return imageFileBytes(ImageFormat::bmp, colours, {settings.scale, false});
    case Format::pcx:
        return imageFileBytes(ImageFormat::pcx, colours, {settings.scale, false});
    case Format::c:
        // The output's name matters here alone: ending in .h, it asks cSource for the header form.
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
    // The one format given the whole picture; the others get its colours only.
    case Format::picture:
        return pictureFileText(picture);
    }
    // Every case above returns, so this is reached only by a value outside those listed.
    return {};
}

}  // namespace

LoadedPicture loadPicture(const std::string& name, const ColourChoice& colours,
                          host::InterruptSource& interrupts) {
    // Must live until the reading is done: for a stream, path names the descriptor that input
    // holds open, and is of no use once that closes.
    const InputFile input = openInput(name, interrupts);
    LoadedPicture loaded;
    switch (input.kind) {
    case InputKind::png:
        // Only this kind passes loaded.approximation on to be filled in; the other two leave it as
        // it was made.
        loaded.picture =
            pictureOfColours(readPngPicture(input.path, colours, interrupts, loaded.approximation));
        break;
    case InputKind::raw:
        loaded.picture = loadRaw(input.path);
        break;
    case InputKind::picture: {
        const PictureFileRead read = readPictureFile(input.path, interrupts);
        // readPictureFile hands back its failure as a value, which becomes a ToolError here. With
        // 3 items read, the fault is placed at item 4; a file that was not opened has no place to
        // name.
        if (!read.ok()) {
            throw ToolError(read.opened ? itemPlace(read.itemsRead + 1) + ": " + read.failure
                                        : read.failure);
        }
        loaded.picture = read.picture;
        // The descriptor is -1 when openInput could not open the name.
        for (const std::string& warning : pictureWarnings(
                 read, input.opened.valid() ? input.opened.get() : -1, name, interrupts)) {
            // Warnings are collected, not printed, so that the caller can leave them out when it
            // is to be quiet.
            loaded.warnings += fileMessage(name, "warning: " + warning);
        }
        break;
    }
    }
    return loaded;
}

void storePicture(const Picture& picture, Format format, const std::string& output,
                  const std::string& inputName, const ConvertSettings& settings,
                  host::InterruptSource& interrupts) {
    // Standard output, which may be a pipe, a terminal or a file opened for
    // appending, none of which a save may replace, gets the bytes as they
    // are; a file the safe replace.
    writeOutput(output, exportBytes(picture, format, output, inputName, settings), settings.durable,
                interrupts);
}

// Returns an empty string when there is nothing to tell, so a caller can append the result without
// a test.
std::string approximationNote(const std::string& name, const Approximation& approximation,
                              Metric metric) {
    if (!approximation.byColour || approximation.approximated == 0) {
        return {};
    }
    char distance[32];
    // Four significant digits, so 0.123456 shows as 0.1235; even with a sign and an exponent that
    // is well within 32 characters.
    std::snprintf(distance, sizeof distance, "%.4g", approximation.largestDistance);
    return "zebo: " + shownName(name) + ": approximated " +
           std::to_string(approximation.approximated) + " of " +
           std::to_string(approximation.pixels) + " pixels by " + std::string(metricName(metric)) +
           " distance, the largest " + distance + "\n";
}

}  // namespace picture_tools
