// Indexed PNGs made without libpng, for the web page: the chunks that the
// tools' libpng writer makes (png_output.h), with the image data deflated
// by the zlib streams handed in. The pixels, the palette of all 256 VGA
// entries widened as (v << 2) | (v >> 4), and the tRNS chunk are the same;
// the compressed bytes are another zlib's, so the files may differ in size.
#pragma once

#include "picture_tools/page/zlib_streams.h"
#include "picture_tools/picture.h"

#include <string>

namespace picture_tools::page {

// A picture as a PNG of 20 x 20 pixels, or 20N x 20N with each cell an
// N x N block (scale N), index 0 transparent when asked. Throws ToolError
// when it cannot be made.
std::string picturePng(const Colours& colours, int scale, bool transparentZero,
                       const ZlibStreams& zlib);

}  // namespace picture_tools::page
