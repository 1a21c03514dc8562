// The editor's images in the web page: what the file channel gets there
// instead of the picture tools' libpng, giflib and SDL2_image, which the
// page cannot have. The reading and writing are the tools' own (the kind
// by content, the size rule, by index on the VGA palette else the nearest
// colours, the styles of a replaced file, the BMP and PCX writers); only
// the decoders and the PNG and GIF encoders are the page's own, with the
// browser's zlib.
//
// The page reads PNG, GIF, BMP and PCX; an ILBM or QOI image under an
// image's name is refused with a line that says so.
#pragma once

#include "console/files/image_formats.h"
#include "picture_tools/input/input_kind.h"
#include "picture_tools/input/raster.h"
#include "picture_tools/page/zlib_streams.h"

#include <memory>

namespace picture_tools::page {

// The decoder of an image's bytes of the kind, with the size it declares
// checked first as the tools check it (checkBeforeDecoding). Throws
// ToolError.
std::unique_ptr<RasterSource> pageDecoder(std::span<const std::uint8_t> bytes, InputKind kind,
                                          const ZlibStreams& zlib,
                                          host::InterruptSource& interrupts);

class PageImages final : public console::ImageFormats {
public:
    explicit PageImages(std::unique_ptr<ZlibStreams> zlib) : zlib_(std::move(zlib)) {}

    bool namesImage(std::string_view path) const override;
    console::ImageReading read(std::string_view path, std::span<const std::uint8_t> bytes,
                               host::InterruptSource& interrupts) const override;
    std::optional<std::string> write(std::string_view path, const console::ImageColours& colours,
                                     std::string_view oldStart) const override;

    const ZlibStreams& zlib() const { return *zlib_; }

private:
    std::unique_ptr<ZlibStreams> zlib_;
};

}  // namespace picture_tools::page
