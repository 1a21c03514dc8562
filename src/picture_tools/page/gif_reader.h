// GIFs read without giflib, for the web page, which has none: the first
// frame's indexes, decoded from its LZW codes as the GIF89a description
// lays them out, with its colour table (local, else global) and the
// transparent index of the last Graphic Control Extension before it, as
// the tools' giflib reader hands them over (gif_decoder.h): the frame where
// it stands on the logical screen, the rest of the screen colour 0. Only
// the first frame is read.
#pragma once

#include "host/interrupt.h"
#include "picture_tools/input/raster.h"

#include <cstdint>
#include <memory>
#include <span>

namespace picture_tools::page {

// A reader of the bytes, which must outlive it. The caller has checked the
// size that the screen and the first frame declare; header() decodes the frame whole.
// Throws ToolError, with giflib's words for a broken frame, or
// Interrupted.
std::unique_ptr<RasterSource> gifReader(std::span<const std::uint8_t> bytes,
                                        host::InterruptSource& interrupts);

}  // namespace picture_tools::page
