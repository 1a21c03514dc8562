// PCX files read without SDL2_image, for the web page, which has none: one
// plane of 8 bits with the 256-colour palette at the end, three planes of
// 8 bits (red, green and blue), or one to four planes of 1 bit with the
// header's 16-colour palette; run-length encoded or not. What comes out is
// what the tools' SDL2_image reader hands over for the same file.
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
std::unique_ptr<RasterSource> pcxReader(std::span<const std::uint8_t> bytes,
                                        host::InterruptSource& interrupts);

}  // namespace picture_tools::page
