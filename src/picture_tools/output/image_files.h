// The image formats that a picture can be saved as, for the tools and for
// the editor's save alike: PNG, GIF, BMP and PCX, each with the whole VGA
// palette. A writer takes the 400 colours and a style and gives the file's
// bytes; a reader of styles tells the style of an existing image file, so
// that a save that replaces it can keep its enlargement and transparency.
#pragma once

#include "picture_tools/picture.h"

#include <optional>
#include <string>
#include <string_view>

namespace picture_tools {

enum class ImageFormat { png, gif, bmp, pcx };

struct ImageStyle {
    int scale = 1;                 // each cell as scale x scale pixels, 1 to 64
    bool transparentZero = false;  // index 0 transparent (PNG and GIF only)
    bool operator==(const ImageStyle&) const = default;
};

// By the name's extension, in any letter case: .png .gif .bmp .pcx.
std::optional<ImageFormat> imageFormatOfName(const std::string& name);

// Does the format have transparency (PNG, GIF)? BMP and PCX have none and
// write index 0 as colour 0.
bool hasTransparency(ImageFormat format);

// The file's bytes, made by libpng, giflib or the tools' own BMP and PCX
// writers (image_decoder.cpp). Throws ToolError when they cannot be made.
std::string imageFileBytes(ImageFormat format, const Colours& colours, const ImageStyle& style);

// The style of an image file of the format from its first bytes (the
// headers, which the first few kilobytes hold): its enlargement when it is
// 20N x 20N (N 1 to 64), and whether index 0 is transparent (a PNG's tRNS,
// a GIF's first control block). Nothing when the bytes are not such a file
// or its size is no enlarged picture.
std::optional<ImageStyle> imageStyleOf(ImageFormat format, std::string_view start);

// The same for the file at path, of which it reads at most the first 64 KiB.
// Nothing too when it cannot be read or is not a regular file.
std::optional<ImageStyle> imageStyleOfFile(ImageFormat format, const std::string& path);

}  // namespace picture_tools
