// The open and the save of the editor, without the screen: the same calls
// on the file channel in the same order, and the same conversion of a value
// to a colour. Where the editor would paint a cell, the colour is kept.
#include "picture_tools/files/picture_file.h"

#include "console/files/file_channel.h"
#include "console/numbers/integer_conversion.h"
#include "console/run/run_control.h"
#include "picture_tools/files/output_file.h"

#include <fcntl.h>

namespace picture_tools {

std::string itemPlace(int item) {
    const int row = (item - 1) / pictureSide + 1;
    const int column = (item - 1) % pictureSide + 1;
    return "item " + std::to_string(item) + " (row " + std::to_string(row) + ", column " +
           std::to_string(column) + ")";
}

namespace {

// The editor's open on the channel once it is open: 400 items, each stored
// before it is converted, as the editor stores a value before it paints the
// cell; where the editor would paint it, the colour is kept.
template <typename Open>
PictureFileRead readItems(bool bareLineFeedEndsLine, host::InterruptSource& interrupts,
                          const console::ImageFormats* images, const std::string& name, Open open) {
    console::RunControl run(interrupts);
    console::FileChannel channel(run);
    channel.setBareLineFeedEndsLine(bareLineFeedEndsLine);
    PictureFileRead read;
    if (images != nullptr) {
        channel.useImageFormats(images);
        // The open's lines, "zebo: NAME: TEXT", for their texts.
        const std::string prefix = "zebo: " + shownName(name) + ": ";
        channel.setDiagnostics([&read, prefix](std::string_view line) {
            read.notes.emplace_back(line.starts_with(prefix) ? line.substr(prefix.size()) : line);
        });
    }
    try {
        open(channel);
        read.opened = true;
        read.image = channel.readsImage();
        for (int cell = 0; cell < cellCount; ++cell) {
            read.picture.values[cell] = channel.readNumber();
            const std::int16_t whole = console::toInteger(run, read.picture.values[cell]);
            read.picture.colours[cell] = console::toColourIndex(run, whole);
            ++read.itemsRead;
        }
        channel.closeFile();
    } catch (const console::RunEnd& end) {
        read.failure = failureOnly(end).message;
    }
    return read;
}

}  // namespace

PictureFileRead readPictureFile(const std::string& path, bool bareLineFeedEndsLine,
                                host::InterruptSource& interrupts) {
    return readItems(bareLineFeedEndsLine, interrupts, nullptr, path,
                     [&](console::FileChannel& channel) {
                         channel.openHostPath(path, console::FileMode::reading);
                     });
}

PictureFileRead readPictureFile(const InputFile& input, bool bareLineFeedEndsLine,
                                host::InterruptSource& interrupts,
                                const console::ImageFormats* images) {
    if (!input.opened.valid()) {
        return readItems(bareLineFeedEndsLine, interrupts, images, input.path,
                         [&](console::FileChannel& channel) {
                             channel.openHostPath(input.path, console::FileMode::reading);
                         });
    }
    return readItems(bareLineFeedEndsLine, interrupts, images, input.name,
                     [&](console::FileChannel& channel) {
                         // The rest of a file larger than what was held is read from a
                         // copy of its descriptor, which stands after the bytes held.
                         namespace fs = console::file_system;
                         fs::Descriptor rest;
                         if (!input.whole) {
                             rest = fs::Descriptor(::fcntl(input.opened.get(), F_DUPFD_CLOEXEC, 0));
                         }
                         channel.openHeldInput(input.held, input.whole, std::move(rest),
                                               images != nullptr ? input.name : std::string());
                     });
}

std::string pictureFileText(const Picture& picture) {
    std::string text;
    for (int row = 0; row < pictureSide; ++row) {
        for (int column = 0; column < pictureSide; ++column) {
            const bool lineEnd = column == pictureSide - 1;
            text += console::fileItem(picture.values[row * pictureSide + column], lineEnd).view();
            if (!lineEnd) {
                text += ',';
            }
        }
    }
    return text;
}

void writePictureFile(const std::string& path, const Picture& picture, bool durable,
                      host::InterruptSource& interrupts,
                      console::file_system::SaveFolders* saveFolders) {
    writeOutput(path, pictureFileText(picture), durable, interrupts, saveFolders);
}

}  // namespace picture_tools
