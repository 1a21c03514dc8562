// 8-bit PCX files of pictures, as DOS paint programs wrote them: version 5,
// one plane of one byte a pixel, run-length encoded line by line, and the
// 256 VGA palette entries (widened to 8 bits as the PNGs are) after the
// marker byte 12 at the end. The format has no transparency.
#pragma once

#include "picture_tools/picture.h"

#include <string>

namespace picture_tools {

// A picture as a PCX of 20 x 20 pixels, or 20N x 20N (scale N).
std::string picturePcx(const Colours& colours, int scale);

}  // namespace picture_tools
