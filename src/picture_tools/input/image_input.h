// Images into pictures: a PNG (through libpng), a GIF (through giflib), or
// a BMP, PCX, ILBM, QOI or TGA (through SDL2_image), read as one picture,
// or as a sheet of pictures side by side.
//
// An indexed image whose palette is the VGA palette is read by index, every
// index as it is; any other by colour (see cell_colours.h). The size comes
// to 20 x 20 by the size rule (image_fit.h).
//
// Sizes are checked before pixel memory is taken: a PNG's from its header,
// another format's from the size its header declares. A sheet read by the
// default rule goes a band of pictures at a time, so it needs memory for
// one band of cells; anything else is held whole, up to largestHeldPixels.
#pragma once

#include "host/interrupt.h"
#include "picture_tools/colours/cell_colours.h"
#include "picture_tools/colours/image_fit.h"
#include "picture_tools/input/declared_size.h"
#include "picture_tools/input/input_kind.h"
#include "picture_tools/input/raster.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace picture_tools {

// The largest side of a sheet, the most pixels and the most pictures one
// may have: enough for thousands of enlarged pictures, and few enough that
// all its pictures fit in memory and it reads in a few seconds.
inline constexpr long largestSheetSide = 65535;
inline constexpr long largestSheetPixels = 1L << 30;
inline constexpr long largestSheetPictures = 65536;

// How the inputs of a command are read.
struct ReadChoices {
    ColourChoice colours;
    SizeRule size;
    // --lf: picture files read a bare line feed as a line end.
    bool bareLineFeedEndsLine = false;
};

// The decoder of an image's bytes (kind: one that isImageKind says), which
// must outlive it: libpng's, giflib's or SDL2_image's (image_decoder.cpp,
// not in the web page's build, which has decoders of its own).
std::unique_ptr<RasterSource> imageDecoder(std::span<const std::uint8_t> bytes, InputKind kind,
                                           host::InterruptSource& interrupts);

// What every decoder but PNG's needs first, for the formats that are
// decoded whole: the size that the header declares, refused when it is
// too large to hold, and the file's run-length data and palette walked
// (image_data_check.h). Throws ToolError.
DeclaredSize checkBeforeDecoding(std::span<const std::uint8_t> bytes, InputKind kind);

// One picture. Throws ToolError (naming the size when it is the size that
// is wrong), or Interrupted.
Colours readImagePicture(RasterSource& source, const ReadChoices& choices,
                         Approximation& approximation);

// A sheet of pictures side by side, each 20N x 20N (N = scale) of N x N
// blocks, row by row from the top left, read a band at a time.
std::vector<Colours> readSheetByBlocks(RasterSource& source, int scale, const ColourChoice& choice,
                                       Approximation& approximation);

// Where one picture stands on a sheet.
struct SheetPlace {
    long x = 0;
    long y = 0;
    long width = 0;
    long height = 0;
};

// The places of a sheet cut into tiles of width x height, row by row from
// the top left; throws ToolError when the sheet is no whole number of them.
std::vector<SheetPlace> tilePlaces(long sheetWidth, long sheetHeight, long width, long height);

// The pictures at the places (as placesOf gives them from the sheet's
// header), each brought to 20 x 20 by the size rule. The sheet is held
// whole. Throws ToolError for a place outside the sheet, and as
// readImagePicture does.
std::vector<Colours> readSheetPlaces(
    RasterSource& source,
    const std::function<std::vector<SheetPlace>(long width, long height)>& placesOf,
    const ReadChoices& choices, Approximation& approximation);

}  // namespace picture_tools
