// The image formats that this build's editor opens and saves, for the
// composition roots to hand to the file channel: the picture tools' PNG,
// GIF, BMP and PCX natively; none in the web page's build, which has no
// image libraries (there every name is a picture file, as it always was).
#pragma once

#include "console/files/image_formats.h"

#include <memory>

namespace host {

std::unique_ptr<console::ImageFormats> editorImageFormats();

}  // namespace host
