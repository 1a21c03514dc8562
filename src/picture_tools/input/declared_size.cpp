// The size fields of each format, from its published layout: BMP's
// information header, GIF's logical screen and the first image descriptor
// after the colour table and any extension blocks, PCX's window, ILBM's BMHD chunk, QOI's and TGA's
// headers.
#include "picture_tools/input/declared_size.h"

#include "picture_tools/input/byte_fields.h"
#include "picture_tools/picture.h"

#include <algorithm>
#include <string>

namespace picture_tools {

namespace {

using Bytes = std::span<const std::uint8_t>;

[[noreturn]] void cutShort(InputKind kind) {
    throw ToolError("the " + std::string(imageKindName(kind)) +
                    " file ends inside its header, before its size");
}

void need(Bytes bytes, std::size_t size, InputKind kind) {
    if (bytes.size() < size) {
        cutShort(kind);
    }
}

DeclaredSize checked(InputKind kind, long width, long height) {
    if (width <= 0 || height <= 0) {
        throw ToolError("the " + std::string(imageKindName(kind)) + " file declares a size of " +
                        std::to_string(width) + " x " + std::to_string(height) +
                        ", which holds no pixel");
    }
    return {width, height};
}

DeclaredSize bmpSize(Bytes b) {
    need(b, 26, InputKind::bmp);
    if (little32(b, 14) == 12) {  // the OS/2 header: sizes of 16 bits
        return checked(InputKind::bmp, little16(b, 18), little16(b, 20));
    }
    const auto width = static_cast<std::int32_t>(little32(b, 18));
    const auto height = static_cast<std::int32_t>(little32(b, 22));
    // A negative height is a picture stored from the top down.
    const long rows = height < 0 ? -static_cast<long>(height) : height;
    return checked(InputKind::bmp, width, rows);
}

DeclaredSize gifSize(Bytes b) {
    need(b, 13, InputKind::gif);
    std::size_t at = 13;
    if ((b[10] & 0x80) != 0) {
        at += 3u << ((b[10] & 7) + 1);
    }
    for (;;) {
        need(b, at + 1, InputKind::gif);
        const std::uint8_t introducer = b[at];
        if (introducer == 0x2C) {  // an image descriptor
            need(b, at + 10, InputKind::gif);
            // The frame stands on the logical screen, which grows to hold
            // a frame that reaches past it.
            const long frameWidth = little16(b, at + 5);
            const long frameHeight = little16(b, at + 7);
            if (frameWidth == 0 || frameHeight == 0) {
                return checked(InputKind::gif, frameWidth, frameHeight);
            }
            return checked(InputKind::gif,
                           std::max<long>(little16(b, 6), little16(b, at + 1) + frameWidth),
                           std::max<long>(little16(b, 8), little16(b, at + 3) + frameHeight));
        }
        if (introducer != 0x21) {  // neither an extension: the trailer, or junk
            throw ToolError("the GIF file holds no image");
        }
        at += 2;  // the introducer and the extension's label
        for (;;) {
            need(b, at + 1, InputKind::gif);
            const std::size_t length = b[at];
            at += 1 + length;
            if (length == 0) {
                break;
            }
        }
    }
}

DeclaredSize pcxSize(Bytes b) {
    need(b, 12, InputKind::pcx);
    const long width = static_cast<long>(little16(b, 8)) - static_cast<long>(little16(b, 4)) + 1;
    const long height = static_cast<long>(little16(b, 10)) - static_cast<long>(little16(b, 6)) + 1;
    return checked(InputKind::pcx, width, height);
}

DeclaredSize ilbmSize(Bytes b) {
    for (std::size_t at = 12;;) {
        need(b, at + 8, InputKind::ilbm);
        const std::uint32_t length = big32(b, at + 4);
        if (b[at] == 'B' && b[at + 1] == 'M' && b[at + 2] == 'H' && b[at + 3] == 'D') {
            need(b, at + 12, InputKind::ilbm);
            return checked(InputKind::ilbm, big16(b, at + 8), big16(b, at + 10));
        }
        // Chunks are padded to an even length.
        at += 8 + std::size_t{length} + (length & 1);
    }
}

DeclaredSize qoiSize(Bytes b) {
    need(b, 14, InputKind::qoi);
    return checked(InputKind::qoi, static_cast<long>(big32(b, 4)), static_cast<long>(big32(b, 8)));
}

DeclaredSize tgaSize(Bytes b) {
    need(b, 18, InputKind::tga);
    const std::uint8_t mapType = b[1];
    const std::uint8_t imageType = b[2];
    const bool knownType = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 ||
                           imageType == 10 || imageType == 11;
    if (mapType > 1 || !knownType) {
        throw ToolError("named .tga, but its header is not that of a TGA image");
    }
    return checked(InputKind::tga, little16(b, 12), little16(b, 14));
}

}  // namespace

DeclaredSize declaredSize(InputKind kind, Bytes bytes) {
    switch (kind) {
    case InputKind::bmp:
        return bmpSize(bytes);
    case InputKind::gif:
        return gifSize(bytes);
    case InputKind::pcx:
        return pcxSize(bytes);
    case InputKind::ilbm:
        return ilbmSize(bytes);
    case InputKind::qoi:
        return qoiSize(bytes);
    case InputKind::tga:
        return tgaSize(bytes);
    case InputKind::png:
    case InputKind::picture:
    case InputKind::raw:
    case InputKind::json:
    case InputKind::other:
        break;
    }
    throw ToolError("not an image that declares its size here");
}

}  // namespace picture_tools
