// Reading a small text file of the user's (a settings file, the desktop's
// folder names) whole, without iostreams, whose read errors can throw: a
// folder, an unreadable file or an endless device gives a reason instead.
#pragma once

#include <cstddef>
#include <string>

namespace host {

enum class SmallFile { read, missing, failed };

// Reads at most limit bytes of the file into text. missing: there is no
// such file; failed: it cannot be read, or is longer than limit (reason
// says which).
SmallFile readSmallFile(const std::string& path, std::size_t limit, std::string& text,
                        std::string& reason);

}  // namespace host
