// One PNG file read with libpng, a row at a time: any kind that libpng
// reads, handed over either as palette indexes (when its palette is the
// VGA palette) or as 8-bit red, green, blue and alpha.
//
// The header comes first and alone, so that a caller can refuse a size
// before any pixel memory is taken: a PNG that declares a huge size (a
// "PNG bomb") costs nothing. Rows are then read one at a time, except that
// an interlaced PNG is held whole (up to largestInterlacedBytes) while its
// passes come in.
#pragma once

#include "host/interrupt.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace picture_tools {

inline constexpr std::size_t largestInterlacedBytes = 64 * 1024 * 1024;

class PngDecoder {
public:
    struct Header {
        long width = 0;
        long height = 0;
        // Rows are palette indexes, one byte a pixel: the PNG is indexed
        // and each entry of its palette is that of the VGA palette (in any
        // of the usual widenings). Otherwise four bytes a pixel.
        bool indexes = false;
    };

    // Opens the file; throws ToolError.
    PngDecoder(const std::string& path, host::InterruptSource& interrupts);
    ~PngDecoder();
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    // Reads up to the image data. Throws ToolError, or Interrupted.
    Header header();

    // Hands over each row in turn, from the top; take may throw, which
    // stops the reading. Throws ToolError, or Interrupted.
    void rows(const std::function<void(long y, const std::uint8_t* row)>& take);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace picture_tools
