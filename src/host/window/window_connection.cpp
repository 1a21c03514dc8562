// Apart from the rest of the host because SDL_syswm.h brings in Xlib,
// whose macros (KeyPress, Status, None...) would clash with its names.
//
// Xlib reports a broken connection first to one process-wide handler,
// whose default prints a line and ends the program, then to a
// per-connection exit handler that carries a pointer
// (XSetIOErrorExitHandler). The watch replaces the first with one that
// returns and takes the second itself; once that returns, Xlib has marked
// the connection dead and every later call on it returns at once, so the
// program can still unwind in order. Protocol errors go to one
// process-wide handler without a pointer: the watch files itself in
// Xlib's own table for the connection (XSaveContext), where the handlers
// find it again. An error on a connection that is not watched (SDL's
// second one) is dropped where the default would end the program; a
// connection that breaks there still ends it, as it always did.
#include "host/window/window_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#endif

#include <chrono>
#include <thread>

namespace host::window {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The name under which a watch files itself with its connection.
XContext watchContext() {
    return XStringToContext("zebo display watch");
}

DisplayWatch* watchOf(Display* display) {
    XPointer found = nullptr;
    if (XFindContext(display, DefaultRootWindow(display), watchContext(), &found) != 0) {
        return nullptr;
    }
    return reinterpret_cast<DisplayWatch*>(found);
}

int onProtocolError(Display* display, XErrorEvent* error) {
    if (DisplayWatch* watch = watchOf(display)) {
        char text[128] = {};
        XGetErrorText(display, error->error_code, text, sizeof text);
        watch->markLost(std::string("the display refused a request for the window (") + text + ")");
    }
    return 0;
}

int onConnectionError(Display*) {
    // The exit handler of the connection takes it from here.
    return 0;
}

// Once the connection is dead and the watch gone, nothing is left to do.
void afterConnectionBroken(Display*, void*) {}

void onConnectionBroken(Display*, void* data) {
    auto* watch = static_cast<DisplayWatch*>(data);
    watch->markBroken();
    watch->markLost("the connection to the display was lost");
}

Display* x11Display(SDL_Window* window, Window* id) {
    SDL_SysWMinfo info{};
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) {
        return nullptr;
    }
    if (id != nullptr) {
        *id = info.info.x11.window;
    }
    return info.info.x11.display;
}

// How long a window manager may take to say how large its frame is.
constexpr auto frameAnswerTime = std::chrono::milliseconds(500);
constexpr auto frameLookInterval = std::chrono::milliseconds(10);

// A window's property as the server hands it over, freed with it.
struct Property {
    int format = 0;  // 8, 16 or 32 bits an item
    unsigned long items = 0;
    unsigned char* data = nullptr;

    Property() = default;
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;
    ~Property() {
        if (data != nullptr) {
            XFree(data);
        }
    }
};

// Reads up to length 32-bit units of the window's property; no items when
// the property is of another type than the one asked for.
bool readProperty(Display* display, Window window, Atom property, Atom type, long length,
                  Property& got) {
    Atom actualType = None;
    unsigned long after = 0;
    return XGetWindowProperty(display, window, property, 0, length, False, type, &actualType,
                              &got.format, &got.items, &after, &got.data) == Success &&
           got.data != nullptr;
}

// The CARDINAL[] property's first count values.
bool cardinals(Display* display, Window window, Atom property, long* values, int count) {
    Property got;
    if (!readProperty(display, window, property, XA_CARDINAL, count, got) || got.format != 32 ||
        got.items < static_cast<unsigned long>(count)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        values[i] = reinterpret_cast<long*>(got.data)[i];
    }
    return true;
}

bool windowManagerRuns(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Property got;
    return readProperty(display, DefaultRootWindow(display), check, XA_WINDOW, 1, got) &&
           got.items == 1;
}

}  // namespace

int displayConnection(SDL_Window* window) {
    Display* display = x11Display(window, nullptr);
    return display != nullptr ? ConnectionNumber(display) : -1;
}

bool askFrameExtents(SDL_Window* window, WindowFrame& extents) {
    extents = {};
    Window id = 0;
    Display* display = x11Display(window, &id);
    if (display == nullptr || !windowManagerRuns(display)) {
        return display != nullptr;
    }
    const Atom property = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = id;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display);
    const auto deadline = std::chrono::steady_clock::now() + frameAnswerTime;
    long values[4] = {};
    for (;;) {
        // Left, right, top, bottom, as the window manager puts them.
        if (cardinals(display, id, property, values, 4)) {
            extents = {static_cast<int>(values[2]), static_cast<int>(values[0]),
                       static_cast<int>(values[3]), static_cast<int>(values[1])};
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(frameLookInterval);
    }
}

void DisplayWatch::watch(SDL_Window* window) {
    Window id = 0;
    Display* display = x11Display(window, &id);
    if (display == nullptr || display_ != nullptr) {
        return;
    }
    display_ = display;
    window_ = id;
    XSaveContext(display, DefaultRootWindow(display), watchContext(),
                 reinterpret_cast<XPointer>(this));
    previousErrors_ = reinterpret_cast<int (*)(void*, void*)>(XSetErrorHandler(onProtocolError));
    previousConnectionErrors_ =
        reinterpret_cast<int (*)(void*)>(XSetIOErrorHandler(onConnectionError));
    XSetIOErrorExitHandler(display, onConnectionBroken, this);
    // The server's word that the window is gone reaches SDL only as a
    // window-manager message.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void DisplayWatch::stop() {
    auto* display = static_cast<Display*>(display_);
    if (display == nullptr) {
        return;
    }
    if (!broken_) {
        XSync(display, False);
    }
    SDL_EventState(SDL_SYSWMEVENT, SDL_IGNORE);
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(previousErrors_));
    XSetIOErrorHandler(reinterpret_cast<XIOErrorHandler>(previousConnectionErrors_));
    XDeleteContext(display, DefaultRootWindow(display), watchContext());
    if (broken_) {
        XSetIOErrorExitHandler(display, afterConnectionBroken, nullptr);
    } else {
        // Back to Xlib's own end of the program, for SDL's last calls.
        XSetIOErrorExitHandler(display, nullptr, nullptr);
    }
    display_ = nullptr;
}

void DisplayWatch::look(const SDL_SysWMmsg* message) {
    if (message != nullptr && message->subsystem == SDL_SYSWM_X11 &&
        message->msg.x11.event.type == DestroyNotify &&
        message->msg.x11.event.xdestroywindow.window == window_) {
        markLost("the window was destroyed by another program");
    }
}

#else

int displayConnection(SDL_Window*) {
    return -1;
}
bool askFrameExtents(SDL_Window*, WindowFrame& extents) {
    extents = {};
    return false;
}
void DisplayWatch::watch(SDL_Window*) {}
void DisplayWatch::stop() {}
void DisplayWatch::look(const SDL_SysWMmsg*) {}

#endif

void DisplayWatch::markLost(std::string reason) {
    if (reason_.empty()) {
        reason_ = std::move(reason);
    }
}

}  // namespace host::window
