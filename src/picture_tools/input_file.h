// What an input is, told by its content: a PNG signature is a PNG; a file
// named .raw or .bin of exactly 400 bytes is raw; anything else is a
// picture file, which the editor's own open then judges.
//
// Standard input, pipes and devices can be read only once, and the kind
// must be known before the reading starts, so they are first copied into
// memory (at most spoolLimit bytes; a picture file or a PNG is far
// smaller). The copy is then read as a file.
#pragma once

#include "console/files/file_system.h"
#include "host/interrupt.h"

#include <cstddef>
#include <string>

namespace picture_tools {

enum class InputKind { picture, png, raw };

inline constexpr std::size_t spoolLimit = 64 * 1024 * 1024;
inline constexpr std::size_t rawSize = 400;

struct InputFile {
    std::string name;  // as given, for messages; "-" for standard input
    std::string path;  // what to open: the name, or the in-memory copy
    InputKind kind = InputKind::picture;
    // The input as it was opened to tell its kind: the file itself, or the
    // copy (kept while it is read); not valid when the name could not be
    // opened as a file.
    console::file_system::Descriptor opened;
};

// Finds the kind of the input named name ("-": standard input). A name
// that cannot be opened counts as a picture file, so that opening it gives
// the editor's own error. Throws ToolError when a stream holds more than
// spoolLimit bytes, or Interrupted.
InputFile openInput(const std::string& name, host::InterruptSource& interrupts);

// The input's name without its directories and its last extension:
// "art/face.txt" gives "face".
std::string baseName(const std::string& name);

// Does the name end in the extension (".png"), in any letter case?
bool hasExtension(const std::string& name, std::string_view extension);

}  // namespace picture_tools
