// Writing a tool's output so that it is either whole or not there, through
// the editor's own save: a new file put in the target's place only once
// everything is in it. Standard output, pipes and devices cannot be
// replaced and are written in place.
#pragma once

#include "host/interrupt.h"

#include <map>
#include <string>
#include <string_view>

namespace console::file_system {
class SaveFolders;
}

namespace picture_tools {

// The name that stands for standard input or output.
inline constexpr std::string_view standardStream = "-";

// Writes bytes to path ("-": standard output). A regular file (or a link
// to one) is replaced whole as a save replaces it; durable syncs the new
// file and its directory before it counts as written. Throws ToolError
// with the save's report text, or Interrupted; either way a file that was
// being replaced is left as it was and no new file stays behind.
// A batch hands its outputs the lookups of their folders that they share
// (saveFolders).
void writeOutput(const std::string& path, std::string_view bytes, bool durable,
                 host::InterruptSource& interrupts,
                 console::file_system::SaveFolders* saveFolders = nullptr);

// Writes all bytes to an open descriptor (a pipe, a terminal, a device),
// waiting in short slices when it is full so that an interrupt is seen.
// Throws ToolError or Interrupted.
void writeAll(int fd, std::string_view bytes, host::InterruptSource& interrupts);

// Puts everything written to the file system that holds directory on
// disk: the files of a batch and the directory entries that name them, in
// one sync at the end instead of one for each file. Throws ToolError.
void syncOutputs(const std::string& directory);

// What paths name, for telling whether two paths are the same file: the
// device and inode of a file that exists (through links, and for hard
// links), else the absolute path with "." and ".." and links resolved. The
// directories of the paths are resolved once each, since a batch names
// thousands of files in a few directories.
class FileIdentities {
public:
    std::string of(const std::string& path);

private:
    std::map<std::string, std::string> directories_;  // as named: resolved
};

}  // namespace picture_tools
