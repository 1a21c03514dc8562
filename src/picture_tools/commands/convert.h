// One input to one output: read the input whatever its kind (a picture
// file through the editor's open, an image, raw bytes, our JSON), then
// write it in the output's format. A failure names the file that failed and leaves no
// output behind.
#pragma once

#include "host/interrupt.h"
#include "picture_tools/input/image_input.h"
#include "picture_tools/output/formats.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace console::file_system {
class SaveFolders;
}

namespace picture_tools {

struct ConvertSettings {
    ReadChoices input;
    int scale = 1;             // images: each cell as scale x scale pixels
    bool transparent = false;  // PNG and GIF: index 0 transparent
    std::string name;          // C and assembly: the identifier; empty: from the input
    bool palette = false;      // C and assembly: the palette too
    int firstLine = 1000;      // BASIC: 0 leaves the line numbers out
    int step = 10;
    bool durable = true;  // sync each output before it counts as written
    bool quiet = false;   // no warnings and no notes of approximated colours
    // A batch's lookups of its output folders, shared by its outputs; none
    // for one output.
    console::file_system::SaveFolders* saveFolders = nullptr;
};

// A picture read from an input, and what reading it by colour did.
struct LoadedPicture {
    Picture picture;
    Approximation approximation;
    // What check would warn of in a picture file, as lines for standard
    // error ("zebo: NAME: warning: ..."); empty for other inputs.
    std::string warnings;
};

// Reads the input named name ("-": standard input). Throws ToolError with
// the reason (for a picture file, the editor's report, with the item
// where one failed; for a file of a kind that is no picture, what it is),
// or Interrupted.
LoadedPicture loadPicture(const std::string& name, const ReadChoices& choices,
                          host::InterruptSource& interrupts);

// Reads every named input, for an output made of them all (a sheet, an
// animation). What each has to say goes to err: its warnings and what was
// approximated (unless quiet), or why it failed. Gives the pictures in
// order; nothing when one failed, having said that output is not written.
// Throws Interrupted.
std::optional<std::vector<Colours>> loadAllPictures(const std::vector<std::string>& names,
                                                    const std::string& output,
                                                    const ReadChoices& choices, bool quiet,
                                                    std::ostream& err,
                                                    host::InterruptSource& interrupts);

// Writes the picture to output ("-": standard output) in the format. The
// input's name gives the C or assembly identifier unless settings name
// one. Throws ToolError or Interrupted.
void storePicture(const Picture& picture, Format format, const std::string& output,
                  const std::string& inputName, const ConvertSettings& settings,
                  host::InterruptSource& interrupts);

}  // namespace picture_tools
