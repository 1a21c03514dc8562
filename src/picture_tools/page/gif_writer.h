// GIFs of pictures made without giflib, for the web page: the blocks that
// the tools' giflib writer makes for one picture (gif_output.h), the whole
// VGA palette as the global colour table widened as the PNGs are, and the
// frame's indexes in LZW codes as giflib makes them.
#pragma once

#include "picture_tools/picture.h"

#include <string>

namespace picture_tools::page {

// A picture as a GIF of 20 x 20 pixels, or 20N x 20N (scale N), index 0
// transparent when asked (a GIF89a with a Graphic Control Extension; a
// GIF87a otherwise).
std::string pictureGif(const Colours& colours, int scale, bool transparentZero);

}  // namespace picture_tools::page
