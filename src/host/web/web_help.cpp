// The help's text for the page's overlay: the lines the window's F1 help
// draws, so that both say the same. The page asks for it once, outside
// any run; it reads a constant and touches nothing else.
#include "host/help/help_overlay.h"

#include <emscripten.h>

#include <string>

// The lines joined by line feeds; a line that starts with '*' is a heading.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zebo_help_text() {
    static const std::string text = [] {
        std::string joined;
        for (const std::string_view line : host::helpLines()) {
            joined.append(line);
            joined += '\n';
        }
        return joined;
    }();
    return text.c_str();
}
