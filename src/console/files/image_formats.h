// The image formats of a picture (PNG, GIF, BMP, PCX), as the file channel
// meets them: a file whose name says it is an image is opened by reading
// its bytes as a picture, and a save to such a name writes that format.
//
// The channel knows no format itself. Whoever puts the program together
// hands it readers and writers behind this interface (natively, those of
// the picture tools), so that the console services depend on no image
// library and a build without one simply has none: every name then opens
// and saves as a picture file, as it always did.
#pragma once

#include "host/interrupt.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace console {

// One palette index a cell, row after row from the top left.
using ImageColours = std::array<std::uint8_t, 400>;

struct ImageReading {
    enum class Outcome {
        picture,   // an image, read: colours holds the picture
        refused,   // an image that holds no picture the tools would read
        notImage,  // not an image at all (picture text): read as a picture file
    };
    Outcome outcome = Outcome::notImage;
    ImageColours colours{};
    // refused: why, as the picture tools say it after "zebo: NAME: "
    // ("the image is 16 x 16; a picture is 20 x 20, ...").
    std::string refusal;
    // picture: what reading it by colour approximated, said the same way;
    // empty when every colour was exact.
    std::string approximation;
};

class ImageFormats {
public:
    virtual ~ImageFormats() = default;

    // Does the host path's name end in the extension of one of the
    // formats (in any letter case)?
    virtual bool namesImage(std::string_view path) const = 0;

    // Reads the whole file's bytes as the picture tools read an input.
    // interrupts is looked at while a large image decodes; when it gives a
    // request, the reading stops and its outcome does not matter.
    virtual ImageReading read(std::string_view path, std::span<const std::uint8_t> bytes,
                              host::InterruptSource& interrupts) const = 0;

    // The bytes of the picture in the format that the path's name says,
    // with the whole VGA palette. oldStart: the first bytes of the file
    // that the save replaces (empty when there is none); when they are an
    // image of that format, the new one keeps its enlargement and its
    // transparent index 0, else it is 20 x 20 with index 0 opaque. Nothing
    // when the bytes cannot be made (no memory for them).
    virtual std::optional<std::string> write(std::string_view path, const ImageColours& colours,
                                             std::string_view oldStart) const = 0;
};

// How much of an old image a writer needs to see to tell its style: the
// headers of every format fit well within it.
inline constexpr std::size_t imageStartBytes = 64 * 1024;

// The most of a file with an image's name that is read to decode it; an
// image of a picture, enlarged as far as the tools enlarge one, is far
// smaller. A larger file is read as a picture file.
inline constexpr std::size_t largestImageBytes = 64 * 1024 * 1024;

}  // namespace console
