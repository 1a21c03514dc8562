// The VGA palette as palette files for other programs: GIMP (.gpl), JASC
// (.pal), plain hex (.hex), Adobe colour table (.act), and the palette's
// own 6-bit bytes (.bin). All 256 entries in index order; 8-bit values are
// widened as the PNG output widens them.
#pragma once

#include "picture_tools/formats.h"

#include <string>

namespace picture_tools {

std::string paletteFile(PaletteFormat format);

}  // namespace picture_tools
