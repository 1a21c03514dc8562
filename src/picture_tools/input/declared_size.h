// The size that an image file declares in its header, read before the
// image is decoded. A decoder takes as much memory as the header asks for,
// so a file that declares a huge size (a few bytes that claim 65535 x 65535
// pixels) is refused by this size first and costs nothing.
//
// Only the few header fields that hold the size are read here; decoding is
// the image decoder's.
#pragma once

#include "picture_tools/input/input_kind.h"

#include <cstdint>
#include <span>

namespace picture_tools {

struct DeclaredSize {
    long width = 0;
    long height = 0;
};

// For BMP, GIF (its logical screen, grown to hold the first frame where
// that reaches past it), PCX, ILBM, QOI and TGA. Throws ToolError
// when the header is cut short, declares no picture, or (TGA, which has no
// signature) is not an image header at all.
DeclaredSize declaredSize(InputKind kind, std::span<const std::uint8_t> bytes);

}  // namespace picture_tools
