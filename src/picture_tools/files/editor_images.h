// The image formats of the picture tools, for the editor's open and save:
// what the file channel gets from the program's composition root, so that
// an image opens as `zebo convert` reads it and a save to an image's name
// writes what `zebo convert` would write.
//
// Reading takes the tools' default choices (the nearest colours by OKLab,
// the size rule of a picture and its enlargements) and says what the
// tools would say: why an image is refused, what was approximated.
#pragma once

#include "console/files/image_formats.h"

namespace picture_tools {

class EditorImages final : public console::ImageFormats {
public:
    bool namesImage(std::string_view path) const override;
    console::ImageReading read(std::string_view path, std::span<const std::uint8_t> bytes,
                               host::InterruptSource& interrupts) const override;
    std::optional<std::string> write(std::string_view path, const console::ImageColours& colours,
                                     std::string_view oldStart) const override;
};

}  // namespace picture_tools
