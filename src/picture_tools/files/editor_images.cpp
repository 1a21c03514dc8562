// The editor's images through the tools' own reading of an input and their
// own image writers.
#include "picture_tools/files/editor_images.h"

#include "picture_tools/input/image_open.h"
#include "picture_tools/output/image_files.h"

#include <algorithm>

namespace picture_tools {

bool EditorImages::namesImage(std::string_view path) const {
    return imageFormatOfName(std::string(path)).has_value();
}

console::ImageReading EditorImages::read(std::string_view path, std::span<const std::uint8_t> bytes,
                                         host::InterruptSource& interrupts) const {
    console::ImageReading reading;
    try {
        const ImageOpen open = openImage(bytes, path, interrupts);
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
        case ImageOpen::Outcome::notImage:
            break;
        }
    } catch (const Interrupted&) {
        // The request that stopped it is the channel's to act on.
    }
    return reading;
}

std::optional<std::string> EditorImages::write(std::string_view path,
                                               const console::ImageColours& colours,
                                               std::string_view oldStart) const {
    const std::optional<ImageFormat> format = imageFormatOfName(std::string(path));
    if (!format) {
        return std::nullopt;
    }
    Colours cells{};
    std::copy(colours.begin(), colours.end(), cells.begin());
    try {
        return imageFileBytes(*format, cells,
                              imageStyleOf(*format, oldStart).value_or(ImageStyle{}));
    } catch (const ToolError&) {
        return std::nullopt;
    }
}

}  // namespace picture_tools
