// The VGA palette as palette files for other programs: GIMP (.gpl), JASC
// (.pal), plain hex (.hex), Adobe colour table (.act), the palette's own
// 6-bit bytes (.bin), and those bytes as NASM or GNU as data to link into a
// program. All 256 entries in index order; 8-bit values are widened as the
// PNG output widens them.
#pragma once

#include "picture_tools/output/formats.h"

#include <string>

namespace picture_tools {

// label names the data of the assembly formats.
std::string paletteFile(PaletteFormat format, const std::string& label);

}  // namespace picture_tools
