// The snapshots' PNGs in the WebAssembly build, which has no PNG encoder:
// a PNG snapshot is refused with a reason, as a snapshot that cannot be
// written, and raw snapshots are written as in every build (the play
// host's tests under node use these). The page itself takes its
// screenshots from the browser's own PNG encoder.
#include "host/desktop/snapshot.h"

namespace host {

std::optional<std::string> snapshotPng(FrameView, int, std::string& reason) {
    reason = "this build writes raw snapshots only";
    return std::nullopt;
}

}  // namespace host
