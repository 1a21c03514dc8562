// Apart from the rest of the host because SDL_syswm.h brings in Xlib,
// whose macros (KeyPress, Status, None...) would clash with its names.
#include "host/window/window_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace host::window {

int displayConnection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info{};
    SDL_VERSION(&info.version);
    if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
        info.subsystem == SDL_SYSWM_X11 && info.info.x11.display != nullptr) {
        return ConnectionNumber(info.info.x11.display);
    }
#else
    (void)window;
#endif
    return -1;
}

}  // namespace host::window
