// The title's texts. The file name is shown as it was typed (the user
// knows it that way), converted from code page 437 by the caller.
#include "host/window/window_title.h"

namespace host::window {

std::string windowTitle(std::string_view fileName, bool unsaved, std::string_view event) {
    std::string title = "ZEBO";
    if (!fileName.empty()) {
        title += " - ";
        title += fileName;
    }
    if (unsaved) {
        title += " (unsaved)";
    }
    if (!event.empty()) {
        title += " - ";
        title += event;
    }
    return title;
}

std::string_view titleEvent(std::string_view diagnostic) {
    constexpr std::string_view prefix = "zebo: ";
    if (diagnostic.starts_with(prefix)) {
        diagnostic.remove_prefix(prefix.size());
    }
    return diagnostic;
}

}  // namespace host::window
