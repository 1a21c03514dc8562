// Screen snapshots in the WebAssembly build, which has no libpng: raw
// snapshots as every build writes them (the play host's tests under node
// use these), and a PNG snapshot refused with a reason, as a snapshot that
// cannot be written. The page itself takes its screenshots from the
// browser's own PNG encoder.
#include "host/snapshot.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>

namespace host {

namespace {

bool endsWith(const std::string& text, std::string_view ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

bool isSnapshotPath(const std::string& path) {
    return endsWith(path, ".png") || endsWith(path, ".raw");
}

bool writeSnapshot(const std::string& path, FrameView frame, std::string& reason) {
    if (frame.pixels == nullptr) {
        reason = "there is no screen to write yet";
        return false;
    }
    if (endsWith(path, ".png")) {
        reason = "cannot write " + path + ": this build writes raw snapshots only";
        return false;
    }
    if (!endsWith(path, ".raw")) {
        reason = path + ": a snapshot ends in .png or .raw";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(frame.pixels), 320 * 200);
    out.close();
    if (!out) {
        reason = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace host
