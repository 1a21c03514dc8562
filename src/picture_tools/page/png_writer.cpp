// An indexed PNG: IHDR, PLTE, tRNS when index 0 is transparent, one IDAT
// and IEND, each row of the image data filtered by none.
#include "picture_tools/page/png_writer.h"

#include "console/screen/palette.h"
#include "picture_tools/page/png_chunks.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace picture_tools::page {

// Paints each pixel row into one buffer and has it deflated whole before any chunk is appended, so
// a failed compression throws with nothing built. The chunks then follow in the order PNG asks
// for: IHDR first, PLTE before tRNS, both before IDAT, IEND last.
std::string picturePng(const Colours& colours, int scale, bool transparentZero,
                       const ZlibStreams& zlib) {
    const std::uint32_t side = static_cast<std::uint32_t>(pictureSide * scale);
    const std::size_t rowLength = 1 + std::size_t{side};
    // A row starts with its filter byte, which the zero fill leaves at 0 (none); painting
    // therefore starts one byte in. At scale 2 the side is 40, a row 41 bytes and the buffer 1640.
    std::vector<std::uint8_t> rows(rowLength * side, 0);
    for (std::uint32_t y = 0; y < side; ++y) {
        // The division repeats a cell row scale times: at scale 3, y 0 to 2 paint cell row 0 and y
        // 59 paints row 19.
        paintPictureRow(colours, scale, static_cast<int>(y) / scale, &rows[y * rowLength + 1]);
    }
    const std::optional<std::string> data = zlib.deflate(rows);
    if (!data) {
        throw ToolError("cannot make the PNG: the image data cannot be compressed");
    }
    std::string out(pngSignature);
    // PNG integers are big-endian: a side of 400 is stored as 0, 0, 1, 144.
    const std::array<std::uint8_t, 13> header = {
        static_cast<std::uint8_t>(side >> 24),
        static_cast<std::uint8_t>(side >> 16),
        static_cast<std::uint8_t>(side >> 8),
        static_cast<std::uint8_t>(side),
        static_cast<std::uint8_t>(side >> 24),
        static_cast<std::uint8_t>(side >> 16),
        static_cast<std::uint8_t>(side >> 8),
        static_cast<std::uint8_t>(side),
        8,  // bits a pixel
        3,  // indexed colour
        0,
        0,
        0,  // deflate, adaptive filtering, no interlace
    };
    appendChunk(out, "IHDR", header);
    std::array<std::uint8_t, 768> palette{};
    const auto& vga = console::defaultPalette();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i] = console::widenComponent(vga[i]);
    }
    appendChunk(out, "PLTE", palette);
    if (transparentZero) {
        // tRNS may be shorter than the palette, and indexes beyond its end are opaque, so one byte
        // changes index 0 alone.
        const std::array<std::uint8_t, 1> alpha = {0};
        appendChunk(out, "tRNS", alpha);
    }
    appendChunk(out, "IDAT",
                std::span(reinterpret_cast<const std::uint8_t*>(data->data()), data->size()));
    appendChunk(out, "IEND", {});
    return out;
}

}  // namespace picture_tools::page
