// Screen snapshots for the play host, PrintScreen in the window and the
// README's picture: an indexed PNG that carries the palette, or raw bytes.
#include "host/snapshot.h"

#include "picture_tools/png_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace host {

namespace {

// Both writers take these as the frame's size: frame.pixels must hold 320 * 200 = 64000 bytes, one
// a pixel, row after row without padding.
constexpr int width = 320;
constexpr int height = 200;

bool endsWith(const std::string& text, std::string_view ending) {
    // The size is compared first because the subtraction below is unsigned and would wrap for a
    // text shorter than the ending. Case counts: ".PNG" does not match.
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

bool writeRaw(const std::string& path, FrameView frame, std::string& reason) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(frame.pixels), width * height);
    // Closing before the test pushes out buffered bytes, so a failure to write them shows in the
    // stream's state. A failed open is caught by the same test.
    out.close();
    if (!out) {
        reason = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool writePng(const std::string& path, FrameView frame, std::string& reason) {
    std::string bytes;
    try {
        picture_tools::IndexedImage image;
        image.width = width;
        image.height = height;
        image.palette = frame.palette;
        image.fillRow = [&](int y, std::uint8_t* row) {
            // Row y starts y * 320 bytes in, so row 2 is bytes 640 to 959.
            std::memcpy(row, frame.pixels + y * width, width);
        };
        // The picture is encoded in memory before the file is opened, so an encoding error leaves
        // a file already at this path as it was.
        bytes = picture_tools::encodeIndexedPng(image);
    } catch (const picture_tools::ToolError& error) {
        reason = path + ": " + error.what();
        return false;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        reason = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // The flush brings out write errors that buffering would hide, since FileCloser drops the
    // result of fclose.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
        std::fflush(file.get()) != 0) {
        reason = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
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
    if (endsWith(path, ".raw")) {
        return writeRaw(path, frame, reason);
    }
    if (endsWith(path, ".png")) {
        return writePng(path, frame, reason);
    }
    reason = path + ": a snapshot ends in .png or .raw";
    return false;
}

}  // namespace host
