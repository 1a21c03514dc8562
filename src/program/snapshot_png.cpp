// The snapshots' PNGs, made by the picture tools' PNG writer: indexed, with
// the palette's 6-bit components widened to 8 bits.
#include "host/desktop/snapshot.h"

#include "picture_tools/output/png_output.h"

namespace host {

std::optional<std::string> snapshotPng(FrameView frame, int scale, std::string& reason) {
    constexpr int width = 320;
    constexpr int height = 200;
    try {
        picture_tools::IndexedImage image;
        image.width = width * scale;
        image.height = height * scale;
        image.palette = frame.palette;
        image.fillRow = [&](int y, std::uint8_t* row) {
            const std::uint8_t* source = frame.pixels + (y / scale) * width;
            for (int x = 0; x < width * scale; ++x) {
                row[x] = source[x / scale];
            }
        };
        return picture_tools::encodeIndexedPng(image);
    } catch (const picture_tools::ToolError& error) {
        reason = error.what();
        return std::nullopt;
    }
}

}  // namespace host
