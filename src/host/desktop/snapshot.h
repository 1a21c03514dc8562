// Screen snapshots: the framebuffer as a 320 x 200 indexed PNG carrying the
// palette, or as 64000 raw palette indexes.
#pragma once

#include "host/host.h"

#include <optional>
#include <string>

namespace host {

// Writes a .png or .raw snapshot by the path's ending; false with a reason
// when the ending is unknown or the file cannot be written. The snapshot
// is saved as the editor saves a picture file: a regular file is replaced
// only once the new one is complete, so a failed snapshot leaves no file
// and the old one intact; a link is written through, a device in place.
bool writeSnapshot(const std::string& path, FrameView frame, std::string& reason);

// The screen as the bytes of a PNG file, each pixel as scale x scale
// pixels; nothing, with a reason, when they cannot be made (a build
// without a PNG encoder says so). For the snapshots and for callers that
// make the file themselves (the window's screenshots).
std::optional<std::string> snapshotPng(FrameView frame, int scale, std::string& reason);

// Is the path's ending one that writeSnapshot knows?
bool isSnapshotPath(const std::string& path);

}  // namespace host
