// Chunky ILBM files (Deluxe Paint's PBM) laid out as SDL2_image reads them.
//
// A PBM's BODY holds one byte a pixel, and each row is padded to an even
// number of bytes, as every row of an IFF picture is padded to whole 16-bit
// words. SDL2_image takes a PBM's rows as long as a planar ILBM's instead,
// padded to 16 pixels, and so misreads every PBM whose width is not a
// multiple of 16: it finds the file cut short, or runs that cross a row.
// Such a file is handed to it rewritten, with its rows padded the way it
// reads them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace picture_tools {

// The bytes of a FORM ... PBM file rewritten so: every chunk up to BODY as
// it is (the header's compression then ByteRun1), and a BODY of the same
// rows, each padded to 16 pixels with colour 0 and coded by ByteRun1, so
// that the padding costs two bytes a row. Nothing for a file that needs no
// rewriting: a planar ILBM, a PBM whose width is a multiple of 16, one
// with a mask (whose layout no description settles) or with a compression
// other than none and ByteRun1. Throws ToolError for a BODY that ends
// before the picture does, or whose runs cross the end of a row.
std::optional<std::vector<std::uint8_t>> pbmForSdlImage(std::span<const std::uint8_t> file);

}  // namespace picture_tools
