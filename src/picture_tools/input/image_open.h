// An image file's bytes into a picture, for the editor's open of a file
// whose name says it is an image: the same reading as `zebo convert` with
// its default choices (20 x 20, or 20N x 20N of N x N blocks; by index on
// the VGA palette, else the nearest colours by OKLab), and what the tool
// would say about it. Nothing is written to standard output or error here;
// the caller shows the texts as it likes.
#pragma once

#include "console/files/image_formats.h"
#include "host/interrupt.h"
#include "picture_tools/input/image_input.h"
#include "picture_tools/picture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace picture_tools {

struct ImageOpen {
    enum class Outcome {
        picture,   // an image, read: colours holds the picture
        refused,   // an image that cannot be read as a picture: reason says why
        notImage,  // no image (picture text, or anything else): for the editor's reader
    };
    Outcome outcome = Outcome::notImage;
    Colours colours{};
    // refused: why, as the tools say it after "zebo: NAME: " ("the image is
    // 16 x 16; a picture is 20 x 20, or 20N x 20N made of N x N blocks (N up
    // to 64)").
    std::string reason;
    // picture, read by colour with pixels approximated: "approximated 12 of
    // 400 pixels by oklab distance, the largest 0.0513"; else empty.
    std::string approximation;
};

// Makes the decoder of an image's bytes of the kind (imageDecoder, or the
// web page's own decoders).
using DecoderMaker = std::function<std::unique_ptr<RasterSource>(
    std::span<const std::uint8_t> bytes, InputKind kind, host::InterruptSource& interrupts)>;

// bytes: the whole file; name: its name, for the kinds told by name (TGA).
// Throws Interrupted when asked to stop, nothing else.
ImageOpen openImage(std::span<const std::uint8_t> bytes, std::string_view name,
                    host::InterruptSource& interrupts, const ReadChoices& choices,
                    const DecoderMaker& decoders);
// The same with the program's own decoders (imageDecoder).
ImageOpen openImage(std::span<const std::uint8_t> bytes, std::string_view name,
                    host::InterruptSource& interrupts, const ReadChoices& choices = {});

// openImage in the file channel's terms, for the editor's image formats
// (native and the page's). A request to stop gives a reading of no image:
// the request is the channel's to act on.
console::ImageReading editorReading(std::span<const std::uint8_t> bytes, std::string_view name,
                                    host::InterruptSource& interrupts,
                                    const DecoderMaker& decoders);

}  // namespace picture_tools
