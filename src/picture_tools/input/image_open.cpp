// The editor's image open: the kind from the bytes, then the tools' own
// reading of an image.
#include "picture_tools/input/image_open.h"

#include <algorithm>
#include <new>

namespace picture_tools {

// Decides from the leading bytes, size and name whether the input is an image, then decodes it and
// reduces it to the editor's colours. openImage passes non-images back untouched and turns
// ToolError and out-of-memory into a refusal with its reason. editorReading runs it with the
// default choices, translates the result into the console's type, and absorbs a request to stop.
ImageOpen openImage(std::span<const std::uint8_t> bytes, std::string_view name,
                    host::InterruptSource& interrupts, const ReadChoices& choices,
                    const DecoderMaker& decoders) {
    ImageOpen open;
    // Only the first kindBytes bytes are handed over, or fewer when the input is shorter, so the
    // true length goes separately: a 400-byte .raw is told by it.
    const KindOfInput kind =
        kindOfInput(bytes.first(std::min(bytes.size(), kindBytes)), bytes.size(), name);
    if (!isImageKind(kind.kind)) {
        return open;  // picture text, raw bytes and the rest: the editor's reader takes them
    }
    try {
        Approximation approximation;
        const std::unique_ptr<RasterSource> decoder = decoders(bytes, kind.kind, interrupts);
        open.colours = readImagePicture(*decoder, choices, approximation);
        open.approximation = approximationText(approximation, choices.colours.metric);
        // Set last, so a throw from the decoder, the reading or the text cannot leave a half-made
        // result marked as a picture.
        open.outcome = ImageOpen::Outcome::picture;
    } catch (const ToolError& error) {
        open.outcome = ImageOpen::Outcome::refused;
        open.reason = error.what();
    } catch (const std::bad_alloc&) {
        open.outcome = ImageOpen::Outcome::refused;
        open.reason = "out of memory";
    }
    return open;
}

console::ImageReading editorReading(std::span<const std::uint8_t> bytes, std::string_view name,
                                    host::InterruptSource& interrupts,
                                    const DecoderMaker& decoders) {
    console::ImageReading reading;
    try {
        const ImageOpen open = openImage(bytes, name, interrupts, {}, decoders);
        switch (open.outcome) {
        case ImageOpen::Outcome::picture:
            reading.outcome = console::ImageReading::Outcome::picture;
            std::copy(open.colours.begin(), open.colours.end(), reading.colours.begin());
            reading.approximation = open.approximation;
            break;
        case ImageOpen::Outcome::refused:
            reading.outcome = console::ImageReading::Outcome::refused;
            reading.refusal = open.reason;
            break;
        // The reading stays as constructed, just as it does after an interruption.
        case ImageOpen::Outcome::notImage:
            break;
        }
    } catch (const Interrupted&) {
        // The request that stopped it is the channel's to act on.
    }
    return reading;
}

}  // namespace picture_tools
