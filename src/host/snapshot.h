// Screen snapshots: the framebuffer as a 320 x 200 indexed PNG carrying the
// palette, or as 64000 raw palette indexes.
#pragma once

#include "host/host.h"

#include <string>

namespace host {

// Writes a .png or .raw snapshot by the path's ending; false with a reason
// when the ending is unknown or the file cannot be written.
bool writeSnapshot(const std::string& path, FrameView frame, std::string& reason);

// Is the path's ending one that writeSnapshot knows?
bool isSnapshotPath(const std::string& path);

}  // namespace host
