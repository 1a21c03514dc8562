// The editor's images through the tools' own reading of an input and their
// own image writers.
#include "picture_tools/files/editor_images.h"

#include "picture_tools/input/image_open.h"
#include "picture_tools/output/image_files.h"

#include <algorithm>

namespace picture_tools {

// Goes by the name alone; the file is neither opened nor looked at.
bool EditorImages::namesImage(std::string_view path) const {
    return imageFormatOfName(std::string(path)).has_value();
}

console::ImageReading EditorImages::read(std::string_view path, std::span<const std::uint8_t> bytes,
                                         host::InterruptSource& interrupts) const {
    return editorReading(bytes, path, interrupts, imageDecoder);
}

// An empty result means either that the name is no image's or that the writer refused; the caller
// cannot tell which.
std::optional<std::string> EditorImages::write(std::string_view path,
                                               const console::ImageColours& colours,
                                               std::string_view oldStart) const {
    const std::optional<ImageFormat> format = imageFormatOfName(std::string(path));
    if (!format) {
        return std::nullopt;
    }
    Colours cells{};
    // std::copy checks no bounds, so colours must not hold more cells than Colours has room for.
    std::copy(colours.begin(), colours.end(), cells.begin());
    try {
        // The style found in the start of the old file is kept where there is one; otherwise the
        // defaults apply.
        return imageFileBytes(*format, cells,
                              imageStyleOf(*format, oldStart).value_or(ImageStyle{}));
    } catch (const ToolError&) {
        return std::nullopt;
    }
}

}  // namespace picture_tools
