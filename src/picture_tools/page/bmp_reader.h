// BMPs read without SDL2_image, for the web page, which has none: the
// Windows and OS/2 bitmap headers, 1, 2, 4 and 8 bits a pixel by index
// (also RLE4 and RLE8), 16, 24 and 32 bits by colour (also with bit
// fields), rows from the bottom up or the top down. What comes out is what
// the tools' SDL2_image reader hands over for the same file: palette
// entries opaque whatever their fourth byte, an index past the palette an
// error, and a 32-bit image whose alpha bytes are all 0 opaque.
#pragma once

#include "host/interrupt.h"
#include "picture_tools/input/raster.h"

#include <cstdint>
#include <memory>
#include <span>

namespace picture_tools::page {

// A reader of the bytes, which must outlive it. The caller has checked the
// size that the header declares and walked the run-length data
// (checkBeforeDecoding); header() decodes the image whole. Throws
// ToolError, or Interrupted.
std::unique_ptr<RasterSource> bmpReader(std::span<const std::uint8_t> bytes,
                                        host::InterruptSource& interrupts);

}  // namespace picture_tools::page
