// The structure of an image file's pixel data, walked before it is handed
// to a decoder: the decoders take run-length data that overflows a row or
// the image, or a palette larger than its pixels can index, without a word,
// and give a picture made partly of nothing. Such a file is refused with
// what is wrong in it.
//
// Only the runs and the counts are walked, as each format's published
// layout defines them (BMP's RLE8 and RLE4, PCX's runs, TGA's packets,
// ILBM's ByteRun1); the pixels themselves are left to the decoder.
#pragma once

#include "picture_tools/input/input_kind.h"

#include <cstdint>
#include <span>

namespace picture_tools {

// For BMP, PCX, TGA and ILBM; nothing to walk in the others. Throws
// ToolError: a run past the end of its row or of the image, a palette that
// declares more entries than its format has, an index past a TGA's colour
// map, or data that ends before the image does.
void checkImageData(InputKind kind, std::span<const std::uint8_t> bytes);

}  // namespace picture_tools
