// Screen snapshots: the framebuffer as a 320 x 200 indexed PNG carrying the
// palette, or as 64000 raw palette indexes.
#pragma once

#include "host/host.h"

#include <cstdio>
#include <string>

namespace host {

// Writes a .png or .raw snapshot by the path's ending; false with a reason
// when the ending is unknown or the file cannot be written. The snapshot
// goes to a new file beside the path that takes the path's place only once
// it is complete, so a failed one leaves no file and the old one intact;
// a path that is not a regular file (a link, a device) is written in place.
bool writeSnapshot(const std::string& path, FrameView frame, std::string& reason);

// Writes the screen as a PNG to an open file, each pixel as scale x scale
// pixels; false with a reason when it cannot. For callers that make the
// file themselves (the window's screenshots).
bool writePng(std::FILE* file, FrameView frame, int scale, std::string& reason);

// Is the path's ending one that writeSnapshot knows?
bool isSnapshotPath(const std::string& path);

}  // namespace host
