// What an input is, told by its first bytes, its size and its name, before
// any of it is read as a picture: the signatures of the image formats, the
// raw picture by its name, TGA by its name (it has no signature), our own
// JSON, and the kinds of file that a user may hand over by mistake (code
// exported from a picture, other images, documents), which are refused by
// what they are instead of being read as picture text that opens as junk.
//
// Anything else is a picture file, for the editor's own open to judge: its
// reader takes any bytes, so only what is plainly something else is
// taken away from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace picture_tools {

enum class InputKind {
    picture,  // picture text, read as the editor opens it
    png,
    raw,   // 400 bytes, one colour a cell
    json,  // {"width":20,"height":20,"pixels":[...]}, or JSON that is not ours
    bmp,
    gif,
    pcx,
    ilbm,  // IFF ILBM or PBM, as Deluxe Paint saved them
    qoi,
    tga,
    other,  // something that is no picture: refused with its description
};

// How many of the first bytes tell the kind.
inline constexpr std::size_t kindBytes = 4096;
inline constexpr std::size_t rawSize = 400;

struct KindOfInput {
    InputKind kind = InputKind::picture;
    // For other: what the input is, for the message ("a C source or
    // header"); for an image kind, its format's name ("BMP").
    std::string what;
};

// start: the input's first bytes (up to kindBytes, fewer when it is
// shorter); size: all its bytes; name: as given, for the extensions.
KindOfInput kindOfInput(std::span<const std::uint8_t> start, std::uint64_t size,
                        std::string_view name);

// Why an input of kind other is refused: "it is a C source or header, not
// a picture".
std::string refusalOf(std::string_view what);

// Is it one of the image formats read through an image decoder (PNG too)?
bool isImageKind(InputKind kind);

// The format's own name: "PNG", "BMP", "GIF", "PCX", "ILBM", "QOI", "TGA".
std::string_view imageKindName(InputKind kind);

// Does the name end in the extension (".png"), in any letter case?
bool hasExtension(std::string_view name, std::string_view extension);

}  // namespace picture_tools
