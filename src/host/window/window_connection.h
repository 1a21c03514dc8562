// The window's connection to the display server, for waiting on it
// directly. SDL's X11 driver can wait for events itself, but while it
// waits, every event it takes makes it send the window a wake-up message
// over a second X connection of its own. When the window is destroyed
// before the server gets to that message (on a loaded machine the server
// may take the destroy first), the message fails with BadWindow, and Xlib
// answers the error by ending the program as SDL closes that connection.
// Waiting on the descriptor sends nothing.
#pragma once

struct SDL_Window;

namespace host::window {

// The descriptor of the window's X connection, readable when the server
// has sent something; -1 under the other video drivers, where SDL must do
// the waiting.
int displayConnection(SDL_Window* window);

}  // namespace host::window
