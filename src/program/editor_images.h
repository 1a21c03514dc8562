// The image formats that this build's editor opens and saves, for the
// composition roots to hand to the file channel: PNG, GIF, BMP and PCX,
// natively through the picture tools' libraries, in the web page's build
// (which has none of them) through the page's own readers and writers.
#pragma once

#include "console/files/image_formats.h"

#include <memory>

namespace host {

std::unique_ptr<console::ImageFormats> editorImageFormats();

}  // namespace host
