// Screen snapshots for the play host, screenshots in the window and the
// README's picture: an indexed PNG that carries the palette, or raw bytes,
// saved through the file channel as the editor saves a picture file.
#include "host/desktop/snapshot.h"

#include "console/files/file_channel.h"
#include "console/run/run_control.h"

#include <string_view>

namespace host {

namespace {

constexpr int width = 320;
constexpr int height = 200;

bool endsWith(const std::string& text, std::string_view ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The host takes a snapshot between two steps of the program, so a break
// or the end of the script is the program's to act on, not the snapshot's
// to be stopped by: where the channel waits for a full pipe or device and
// looks for an interrupt, there is none.
class NoInterrupts final : public InterruptSource {
public:
    void waitedInside() override {}
    Interrupt takeInterrupt() override { return Interrupt::none; }
};

// The file's bytes by the path's ending; nothing, with a reason, when the
// PNG cannot be made.
std::optional<std::string> snapshotBytes(const std::string& path, FrameView frame,
                                         std::string& reason) {
    if (endsWith(path, ".raw")) {
        return std::string(reinterpret_cast<const char*>(frame.pixels), width * height);
    }
    return snapshotPng(frame, 1, reason);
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
    if (!isSnapshotPath(path)) {
        reason = path + ": a snapshot ends in .png or .raw";
        return false;
    }
    std::string why;
    const std::optional<std::string> bytes = snapshotBytes(path, frame, why);
    if (!bytes) {
        reason = "cannot write " + path + ": " + why;
        return false;
    }
    NoInterrupts none;
    console::RunControl run(none);
    console::FileChannel channel(run);
    // A run may take a snapshot at every key wait; like a batch of the
    // picture tools', each still appears whole or not at all, without the
    // syncs that make a save of the user's picture last.
    channel.setDurable(false);
    try {
        channel.openHostPath(path, console::FileMode::writing);
        channel.writeText(*bytes);
        channel.closeFile();
    } catch (const console::RunEnd& end) {
        // The channel abandons a save that fails: no new file, the old one
        // as it was.
        reason = "cannot write " + path + ": " + end.message;
        return false;
    }
    return true;
}

}  // namespace host
