// The program's own image libraries behind the tools' readings and
// writings: libpng for PNG, giflib for GIF, SDL2_image for the other
// formats. The web page's build, which has none of them, leaves this file
// out and brings decoders and writers of its own (src/picture_tools/page).
#include "picture_tools/input/gif_decoder.h"
#include "picture_tools/input/image_input.h"
#include "picture_tools/input/image_open.h"
#include "picture_tools/input/png_decoder.h"
#include "picture_tools/input/sdl_image_decoder.h"
#include "picture_tools/output/bmp_output.h"
#include "picture_tools/output/gif_output.h"
#include "picture_tools/output/image_files.h"
#include "picture_tools/output/pcx_output.h"
#include "picture_tools/output/png_output.h"
#include "picture_tools/page/pcx_reader.h"

namespace picture_tools {

std::unique_ptr<RasterSource> imageDecoder(std::span<const std::uint8_t> bytes, InputKind kind,
                                           host::InterruptSource& interrupts) {
    if (kind == InputKind::png) {
        return std::make_unique<PngDecoder>(bytes, interrupts);
    }
    // Decoded whole: refused by the size it declares before it takes the
    // memory.
    const DeclaredSize size = checkBeforeDecoding(bytes, kind);
    if (kind == InputKind::gif) {
        return gifDecoder(bytes, interrupts);
    }
    // SDL2_image takes the padding bits at the end of a row of 1-bit planes
    // for its last pixels, when the width is no multiple of 8 (a picture's
    // 20): such a PCX is read as its layout says by the page's reader.
    if (kind == InputKind::pcx && bytes.size() > 3 && bytes[3] == 1) {
        return page::pcxReader(bytes, interrupts);
    }
    return sdlImageDecoder(bytes, kind, size, imageKindName(kind), interrupts);
}

ImageOpen openImage(std::span<const std::uint8_t> bytes, std::string_view name,
                    host::InterruptSource& interrupts, const ReadChoices& choices) {
    return openImage(bytes, name, interrupts, choices, imageDecoder);
}

std::string imageFileBytes(ImageFormat format, const Colours& colours, const ImageStyle& style) {
    switch (format) {
    case ImageFormat::png:
        return picturePng(colours, style.scale, style.transparentZero);
    case ImageFormat::gif:
        return pictureGif(colours, {style.scale, style.transparentZero});
    case ImageFormat::bmp:
        return pictureBmp(colours, style.scale);
    case ImageFormat::pcx:
        return picturePcx(colours, style.scale);
    }
    return {};
}

}  // namespace picture_tools
