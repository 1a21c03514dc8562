// The open and the save of the editor, without the screen: the same calls
// on the file channel in the same order, and the same conversion of a value
// to a colour. Where the editor would paint a cell, the colour is kept.
#include "picture_tools/picture_file.h"

#include "console/files/file_channel.h"
#include "console/numbers/integer_conversion.h"
#include "console/run/run_control.h"
#include "picture_tools/output_file.h"

namespace picture_tools {

std::string itemPlace(int item) {
    const int row = (item - 1) / pictureSide + 1;
    const int column = (item - 1) % pictureSide + 1;
    return "item " + std::to_string(item) + " (row " + std::to_string(row) + ", column " +
           std::to_string(column) + ")";
}

PictureFileRead readPictureFile(const std::string& path, bool bareLineFeedEndsLine,
                                host::InterruptSource& interrupts) {
    console::RunControl run(interrupts);
    console::FileChannel channel(run);
    channel.setBareLineFeedEndsLine(bareLineFeedEndsLine);
    PictureFileRead read;
    try {
        channel.openHostPath(path, console::FileMode::reading);
        read.opened = true;
        for (int cell = 0; cell < cellCount; ++cell) {
            // Stored before it is converted, as the editor stores a value
            // before it paints the cell.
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
                      host::InterruptSource& interrupts) {
    writeOutput(path, pictureFileText(picture), durable, interrupts);
}

}  // namespace picture_tools
