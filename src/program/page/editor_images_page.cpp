// The web page's images: its own readers and writers of PNG, GIF, BMP and
// PCX around the picture tools' reading and writing
// (src/picture_tools/page), with the browser's zlib streams.
#include "program/editor_images.h"

#include "picture_tools/page/page_images.h"
#include "program/page/page_zlib.h"

namespace host {

std::unique_ptr<console::ImageFormats> editorImageFormats() {
    return std::make_unique<picture_tools::page::PageImages>(std::make_unique<web::PageZlib>());
}

}  // namespace host
