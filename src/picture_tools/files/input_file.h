// Opening an input and telling its kind (input_kind.h) from its first
// bytes, its size and its name.
//
// A file is opened once and read once: its first readAheadBytes (a
// picture file or a small image is all of it), which tell its kind and are
// then what its reader reads, from memory. It is locked shared first, as
// the editor's open locks a file, so that a save in place is never read
// half done.
//
// Standard input, pipes and devices can be read only once, and the kind
// must be known before the reading starts, so they are first copied into
// memory (at most spoolLimit bytes; a picture file or a PNG is far
// smaller). The copy is then read as a file.
#pragma once

#include "console/files/file_system.h"
#include "host/interrupt.h"
#include "picture_tools/input/input_kind.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace picture_tools {

inline constexpr std::size_t spoolLimit = 64 * 1024 * 1024;
inline constexpr std::size_t readAheadBytes = 1024 * 1024;

struct InputFile {
    std::string name;  // as given, for messages; "-" for standard input
    std::string path;  // what to open: the name, or the in-memory copy
    InputKind kind = InputKind::picture;
    std::string what;        // the kind's description (KindOfInput::what)
    std::uint64_t size = 0;  // its bytes, when it could be opened
    // The input as it was opened to tell its kind: the file itself, or the
    // copy (kept while it is read); not valid when the name could not be
    // opened as a file.
    console::file_system::Descriptor opened;
    int openError = 0;  // errno, when the name could not be opened as a file
    // The bytes read when it was opened: its start, or all of it (whole);
    // opened stands after them.
    std::string held;
    bool whole = false;
};

// "cannot open it: No such file or directory", for an input not opened.
std::string openFailure(const InputFile& input);

// Finds the kind of the input named name ("-": standard input). A name
// that cannot be opened counts as a picture file, so that opening it gives
// the editor's own error. Throws ToolError when a stream holds more than
// spoolLimit bytes, or Interrupted.
InputFile openInput(const std::string& name, host::InterruptSource& interrupts);

// All the bytes of an input that could be opened: those held, and the rest
// read from the file; throws ToolError when there are more than limit, or
// Interrupted.
std::vector<std::uint8_t> inputBytes(const InputFile& input, std::size_t limit,
                                     host::InterruptSource& interrupts);

// The input's name without its directories and its last extension:
// "art/face.txt" gives "face".
std::string baseName(const std::string& name);

}  // namespace picture_tools
