// 8-bit BMPs of pictures: the Windows bitmap with a BITMAPINFOHEADER, the
// 256 VGA palette entries widened to 8 bits as the PNGs are, and one byte a
// pixel, rows from the bottom up, each padded to a multiple of 4 bytes. The
// format has no transparency.
#pragma once

#include "picture_tools/picture.h"

#include <string>

namespace picture_tools {

// A picture as a BMP of 20 x 20 pixels, or 20N x 20N (scale N).
std::string pictureBmp(const Colours& colours, int scale);

}  // namespace picture_tools
