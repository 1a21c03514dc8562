// The window's connection to the display server.
//
// For waiting on it directly: SDL's X11 driver can wait for events
// itself, but while it waits, every event it takes makes it send the
// window a wake-up message over a second X connection of its own. When the
// window is destroyed before the server gets to that message (on a loaded
// machine the server may take the destroy first), the message fails with
// BadWindow, and Xlib's default answer to an error is to end the program.
// Waiting on the descriptor sends nothing.
//
// For noticing that the display went away: the server killed, the
// connection cut, the window destroyed by another program. Xlib's defaults
// end the program on the spot (exit status 1, the picture lost); the watch
// turns each of them into a flag that the host reads, so the run ends
// through the rescue of the picture instead.
#pragma once

#include "host/window/window_scaling.h"

#include <string>

struct SDL_Window;
struct SDL_SysWMmsg;

namespace host::window {

// The descriptor of the window's X connection, readable when the server
// has sent something; -1 under the other video drivers, where SDL must do
// the waiting.
int displayConnection(SDL_Window* window);

// The window manager's frame around a window that is not shown yet, asked
// of the window manager (_NET_REQUEST_FRAME_EXTENTS) so that the window can
// be given a size that fits with its frame before anyone sees it. All 0
// where no window manager runs; false where one runs but did not say.
bool askFrameExtents(SDL_Window* window, WindowFrame& extents);

class DisplayWatch {
public:
    DisplayWatch() = default;
    ~DisplayWatch() { stop(); }
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;

    // Starts watching the window's X connection (nothing under other video
    // drivers). The watch must stay where it is while it watches.
    void watch(SDL_Window* window);
    // Before the window is gone: takes what the server still has to say
    // about it, then hands the errors back to what handled them before.
    void stop();

    // A window-manager message SDL passed on (SDL_SYSWMEVENT): is it the
    // window's destruction by someone else?
    void look(const SDL_SysWMmsg* message);

    bool lost() const { return !reason_.empty(); }
    // Why, in a few words, for the user.
    const std::string& reason() const { return reason_; }
    // Called from Xlib's handlers; the first reason, never empty, holds.
    void markLost(std::string reason);
    bool connectionBroken() const { return broken_; }
    void markBroken() { broken_ = true; }

private:
    void* display_ = nullptr;  // the Display, while watched
    unsigned long window_ = 0;
    int (*previousErrors_)(void*, void*) = nullptr;
    int (*previousConnectionErrors_)(void*) = nullptr;
    bool broken_ = false;  // the connection itself is gone: no more requests
    std::string reason_;
};

}  // namespace host::window
