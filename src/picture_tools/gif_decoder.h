// GIFs for the picture tools, through giflib: the first frame's indexes
// and its colour table (local, else global), with the transparent index of
// its graphic control extension. Only the first frame is read, so a GIF of
// thousands of frames costs no more than one of one.
//
// GIFs go through giflib rather than SDL2_image, whose GIF decoder writes
// out of bounds on some hostile files.
#pragma once

#include "host/interrupt.h"
#include "picture_tools/raster.h"

#include <cstdint>
#include <memory>
#include <span>

namespace picture_tools {

// A decoder of the bytes, which must outlive it. The caller has checked
// the size the first frame declares; header() decodes the frame whole.
// Throws ToolError: a file that ends before its frame does, or giflib's
// reason.
std::unique_ptr<RasterSource> gifDecoder(std::span<const std::uint8_t> bytes,
                                         host::InterruptSource& interrupts);

}  // namespace picture_tools
