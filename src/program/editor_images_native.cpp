// The native build's images: the picture tools' readers and writers.
#include "program/editor_images.h"

#include "picture_tools/files/editor_images.h"

namespace host {

std::unique_ptr<console::ImageFormats> editorImageFormats() {
    return std::make_unique<picture_tools::EditorImages>();
}

}  // namespace host
