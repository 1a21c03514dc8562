// `zebo check`: does each picture file open in the editor, and if not,
// which item stops it and why; and what would surprise a user who opens
// it: values that are not whole numbers, colours that Enter cannot pick,
// and line ends that are a bare line feed.
#pragma once

#include "host/interrupt.h"

#include <ostream>
#include <string>
#include <vector>

namespace picture_tools {

struct PictureFileRead;
struct InputFile;

// What would surprise a user who opens the picture file that read came
// from, one text a warning ("item K (row R, column C): 2.5 shows as colour
// 2"), for the items read. input is the file as it was opened, in which
// bare line feeds are looked for, unless they were read as line ends
// (--lf); name gives the command that mends them.
std::vector<std::string> pictureWarnings(const PictureFileRead& read, const InputFile& input,
                                         bool bareLineFeedEndsLine, const std::string& name,
                                         host::InterruptSource& interrupts);

// Checks one file as the editor's open reads it, writing its lines to
// out: the warnings, then "NAME: ok" or "NAME: item K (row R, column C):
// MESSAGE" (or, when the file itself cannot be opened, "NAME: MESSAGE").
// A file whose name is an image's (.png .gif .bmp .pcx) and that holds an
// image is read as ABRIR reads it: its approximated colours are a warning,
// and one that holds no picture gives "NAME: WHY", as the open says why
// beside its report. Under strict, a file
// with warnings ends with a line that says they fail it. True when it
// opens, and under strict has no warnings. With bareLineFeedEndsLine
// (--lf) the file is read as convert --lf reads it, and its bare line
// feeds are line ends, not a surprise.
bool checkPicture(const std::string& name, bool strict, bool bareLineFeedEndsLine,
                  std::ostream& out, host::InterruptSource& interrupts);

}  // namespace picture_tools
