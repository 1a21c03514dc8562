// The image formats that SDL2_image decodes for the picture tools: BMP,
// PCX, ILBM and PBM, QOI, and TGA.
//
// This pair is the only place that knows SDL2_image, and nothing of SDL
// shows in this header: PNGs and picture files are read without it, and
// SDL itself is never initialised, since these decoders need none of its
// subsystems. The bytes are decoded from memory (the file read once), so
// the same call serves any caller that already holds a file's bytes.
#pragma once

#include "host/interrupt.h"
#include "picture_tools/input/declared_size.h"
#include "picture_tools/input/input_kind.h"
#include "picture_tools/input/raster.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace picture_tools {

// A decoder of bytes of the kind (one of those above),
// which must outlive it; declared is the size that their header declares,
// already checked by the caller, since the decoder takes memory for all of
// it; formatName names the format in messages. Its header() and rows()
// throw ToolError: a file that ends before its image does, or the
// decoder's own reason.
std::unique_ptr<RasterSource> sdlImageDecoder(std::span<const std::uint8_t> bytes, InputKind kind,
                                              DeclaredSize declared, std::string_view formatName,
                                              host::InterruptSource& interrupts);

}  // namespace picture_tools
