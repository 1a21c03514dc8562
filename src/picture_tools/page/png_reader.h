// PNGs read without libpng, for the web page, which has none: the chunks
// as the PNG format lays them out, the image data inflated by the zlib
// streams handed in, each row unfiltered, and an interlaced image put
// together from its seven passes.
//
// What comes out is what the tools' libpng reader hands over for the same
// file (png_decoder.h): an indexed PNG as its indexes, one byte each, with
// its palette and the alpha of its tRNS chunk; any other as 8-bit red,
// green, blue and alpha, grey widened to colour, a tRNS colour made
// transparent, 16-bit samples rounded to 8 bits. Like libpng, it refuses a
// critical chunk whose CRC is wrong and drops an ancillary one, and takes
// the colours as sRGB whatever the other chunks say.
#pragma once

#include "host/interrupt.h"
#include "picture_tools/input/raster.h"
#include "picture_tools/page/zlib_streams.h"

#include <cstdint>
#include <memory>
#include <span>

namespace picture_tools::page {

// A reader of the bytes, which must outlive it, as zlib must. header()
// reads as far as the image data, so that a size can be refused before
// anything is inflated. Both throw ToolError ("cannot read the PNG: ..."),
// or Interrupted.
std::unique_ptr<RasterSource> pngReader(std::span<const std::uint8_t> bytes,
                                        const ZlibStreams& zlib, host::InterruptSource& interrupts);

}  // namespace picture_tools::page
