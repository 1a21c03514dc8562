// The page's images: the tools' reading of an image with the page's own
// decoders, and the tools' writing with the page's own PNG and GIF.
#include "picture_tools/page/page_images.h"

#include "picture_tools/input/image_input.h"
#include "picture_tools/input/image_open.h"
#include "picture_tools/output/bmp_output.h"
#include "picture_tools/output/image_files.h"
#include "picture_tools/output/pcx_output.h"
#include "picture_tools/page/bmp_reader.h"
#include "picture_tools/page/gif_reader.h"
#include "picture_tools/page/gif_writer.h"
#include "picture_tools/page/pcx_reader.h"
#include "picture_tools/page/png_reader.h"
#include "picture_tools/page/png_writer.h"

#include <algorithm>

namespace picture_tools::page {

// Maps paths and file bytes to the tools' image code, supplying the page's own decoders and PNG
// and GIF encoders. For reading, editorReading receives a callback that passes the kind and the
// bytes to pageDecoder, which picks a reader. For writing, the path's name decides the format and
// the bytes of the replaced file decide the style. A PNG skips checkBeforeDecoding because its
// reader's header() gives the size without inflating anything, whereas the PCX reader decodes
// everything in header().
std::unique_ptr<RasterSource> pageDecoder(std::span<const std::uint8_t> bytes, InputKind kind,
                                          const ZlibStreams& zlib,
                                          host::InterruptSource& interrupts) {
    if (kind == InputKind::png) {
        return pngReader(bytes, zlib, interrupts);
    }
    checkBeforeDecoding(bytes, kind);
    switch (kind) {
    case InputKind::gif:
        return gifReader(bytes, interrupts);
    case InputKind::bmp:
        return bmpReader(bytes, interrupts);
    case InputKind::pcx:
        return pcxReader(bytes, interrupts);
    default:
        const std::string name(imageKindName(kind));
        throw ToolError((name.starts_with("I") ? "it is an " : "it is a ") + name +
                        " image, which the page cannot read (it reads PNG, GIF, BMP and PCX)");
    }
}

// Goes by the name alone, with the same lookup as write(), so a name turned down here gets nothing
// there either.
bool PageImages::namesImage(std::string_view path) const {
    return imageFormatOfName(std::string(path)).has_value();
}

console::ImageReading PageImages::read(std::string_view path, std::span<const std::uint8_t> bytes,
                                       host::InterruptSource& interrupts) const {
    return editorReading(
        bytes, path, interrupts,
        [this](std::span<const std::uint8_t> data, InputKind kind, host::InterruptSource& source) {
            // The PNG reader keeps a reference to *zlib_, so this object must outlive the source
            // returned here.
            return pageDecoder(data, kind, *zlib_, source);
        });
}

std::optional<std::string> PageImages::write(std::string_view path,
                                             const console::ImageColours& colours,
                                             std::string_view oldStart) const {
    const std::optional<ImageFormat> format = imageFormatOfName(std::string(path));
    if (!format) {
        return std::nullopt;
    }
    Colours cells{};
    std::copy(colours.begin(), colours.end(), cells.begin());
    // When imageStyleOf finds no style in the old bytes, the defaults of ImageStyle apply.
    const ImageStyle style = imageStyleOf(*format, oldStart).value_or(ImageStyle{});
    try {
        switch (*format) {
        case ImageFormat::png:
            return picturePng(cells, style.scale, style.transparentZero, *zlib_);
        case ImageFormat::gif:
            return pictureGif(cells, style.scale, style.transparentZero);
        case ImageFormat::bmp:
            return pictureBmp(cells, style.scale);
        case ImageFormat::pcx:
            return picturePcx(cells, style.scale);
        }
    } catch (const ToolError&) {
    }
    return std::nullopt;
}

}  // namespace picture_tools::page
