// GIFs for the picture tools, through giflib: the first frame's indexes
// and its colour table (local, else global), with the transparent index of
// its graphic control extension. Only the first frame is read, so a GIF of
// thousands of frames costs no more than one of one.
//
// The frame stands where it is on the logical screen, as a viewer shows
// it: the image is the screen (grown to hold a frame that reaches past
// it), and whatever of it the frame leaves is transparent, colour 0. That
// is what PIL reads when the GIF has a transparent index (it fills with
// that index) and when it is read by index on the VGA palette (PIL's
// filling index 0 is colour 0 then). Without a transparent index, a GIF
// read by colour still has colour 0 there, not the colour of its entry 0
// as PIL has it: the file gives no colour to that part.
//
// GIFs go through giflib rather than SDL2_image, whose GIF decoder writes
// out of bounds on some hostile files.
#pragma once

#include "host/interrupt.h"
#include "picture_tools/input/raster.h"

#include <cstdint>
#include <memory>
#include <span>

namespace picture_tools {

// A decoder of the bytes, which must outlive it. The caller has checked
// the size that the screen and the first frame declare; header() decodes
// the frame whole.
// Throws ToolError: a file that ends before its frame does, or giflib's
// reason.
std::unique_ptr<RasterSource> gifDecoder(std::span<const std::uint8_t> bytes,
                                         host::InterruptSource& interrupts);

}  // namespace picture_tools
