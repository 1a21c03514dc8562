// The picture named on the command line (`zebo FILE`, and "Open with" of a
// file manager, which hands over any path at all): opened by the name the
// prompt would take for it where one reaches it, else by its path.
#pragma once

#include "console/console.h"

#include <string>

namespace host {

// A path named on the command line, as the editor is to open it: typed,
// when the file-name prompt's text for it (code page 437, at most a line
// long) passes the name rules and names this very path, so that it opens
// exactly as ABRIR would open it; otherwise by the path as it stands (a
// comma, "+", ";", a character that code page 437 lacks, a backslash, a
// drive-like "C:", a path longer than the prompt's line), with the reports
// of the same open. An empty path stays a typed name: ABRIR's empty name.
console::PictureName startPictureName(const std::string& path);

}  // namespace host
