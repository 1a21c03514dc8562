// The web page's build has no image libraries yet: no image formats, so
// every name opens and saves as a picture file.
#include "host/editor_images.h"

namespace host {

std::unique_ptr<console::ImageFormats> editorImageFormats() {
    return nullptr;
}

}  // namespace host
