// Picture files, read as the editor opens them and written as it saves
// them: through the file channel, item by item, with the editor's own
// errors. The tools have no reader of the format of their own, so that what
// they accept is exactly what the editor's open accepts.
#pragma once

#include "host/interrupt.h"
#include "picture_tools/files/input_file.h"
#include "picture_tools/picture.h"

#include <string>
#include <vector>

namespace console {
class ImageFormats;
}

namespace console::file_system {
class SaveFolders;
}

namespace picture_tools {

struct PictureFileRead {
    Picture picture;
    bool opened = false;  // the file itself could be opened for reading
    // Items read and painted before the first failure; 400 when the whole
    // picture opens.
    int itemsRead = 0;
    // The editor's report text for the failure that would end an open
    // ("File not found", "Input past end of file", "Illegal function
    // call", ...); empty when it opens.
    std::string failure;
    // Read with image formats: whether the file was an image (read as its
    // cells, or refused), and what the open said beside its report, as the
    // tools say it after "zebo: NAME: " (why the image holds no picture,
    // what was approximated).
    bool image = false;
    std::vector<std::string> notes;

    bool ok() const { return failure.empty(); }
};

// Reads path (a host path) as the editor's open does: channel 1 for
// reading, 400 items with readNumber, each value turned into a colour as
// painting turns it (the nearest whole number, halves to even, then 0 to
// 255). Stops at the first failure. bareLineFeedEndsLine (--lf) reads a
// line feed without a carriage return before it as a line end, which the
// editor never does. Throws Interrupted when asked to stop.
PictureFileRead readPictureFile(const std::string& path, bool bareLineFeedEndsLine,
                                host::InterruptSource& interrupts);
// The same for an input already opened (input_file.h), from the bytes it
// holds: the file is not opened again. One that could not be opened is
// opened by its path here, for the editor's own report of why. With
// images (the formats that the editor's open is given), an input whose
// name is an image's is read as the editor's open reads it.
PictureFileRead readPictureFile(const InputFile& input, bool bareLineFeedEndsLine,
                                host::InterruptSource& interrupts,
                                const console::ImageFormats* images = nullptr);

// Writes the picture's values to path as a save writes them, replacing the
// file only once it is whole (durable: synced first, as the editor's save
// is). Throws ToolError with the editor's report text, or Interrupted.
void writePictureFile(const std::string& path, const Picture& picture, bool durable,
                      host::InterruptSource& interrupts,
                      console::file_system::SaveFolders* saveFolders = nullptr);

// The picture's values as writePictureFile writes them to a file.
std::string pictureFileText(const Picture& picture);

// The item's place in the picture: "item K (row R, column C)", item from 1.
std::string itemPlace(int item);

}  // namespace picture_tools
