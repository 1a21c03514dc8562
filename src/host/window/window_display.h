// The window that shows the framebuffer: its SDL window and the window's
// pixels live behind this class, so that no SDL type reaches the rest of
// the program.
#pragma once

#include "host/host.h"
#include "host/window/window_host.h"
#include "host/window/window_scaling.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_SysWMmsg;

namespace host::window {

class WindowDisplay {
public:
    // Opens the window, black, at a size that fits the screen with its
    // frame; nothing (and the SDL error in reason) when no window or no
    // pixels of the window can be had. note says why the scale asked for
    // was not taken, when it was not.
    static std::unique_ptr<WindowDisplay> open(FrameView frame, const WindowOptions& options,
                                               std::string& reason, std::string& note);
    ~WindowDisplay();
    WindowDisplay(const WindowDisplay&) = delete;
    WindowDisplay& operator=(const WindowDisplay&) = delete;

    // Shows another framebuffer from now on (a second entry to the mode).
    void show(FrameView frame);
    // Has the picture or the window changed since the last present?
    bool stale() const;
    // Draws into the window what changed since the last present (all of
    // it after the window was damaged) and shows it.
    void present();
    // The window was uncovered or resized: draw it again.
    void damaged() { damaged_ = true; }
    void toggleFullscreen();
    // The picture pixel under a point of the window (in the window's own
    // coordinates, which high-DPI displays scale); nothing over the black
    // bars or outside.
    std::optional<PicturePixel> pictureAt(int x, int y) const;
    // The same for a point given as fractions of the window's width and
    // height (where a finger is).
    std::optional<PicturePixel> pictureAtFraction(float x, float y) const;
    // Shows the help over the picture, or the picture again; the frame
    // itself is never touched.
    void showHelp(bool shown);
    bool helpShown() const { return help_; }
    // The window's title, UTF-8.
    void setTitle(const std::string& title);
    // Has the display gone away (the server, the connection, the window)?
    bool lost() const;
    const std::string& lostReason() const;
    // A window-manager message that SDL passed on.
    void look(const SDL_SysWMmsg* message);
    // The descriptor to wait on for the window's events, or -1 where only
    // SDL can wait for them (window_connection.h says why).
    int connection() const;

private:
    struct Parts;
    WindowDisplay(std::unique_ptr<Parts> parts, FrameView frame, bool tallPixels);

    std::unique_ptr<Parts> parts_;
    FrameView frame_;
    bool tallPixels_ = false;
    bool uploaded_ = false;
    std::uint32_t uploadedVersion_ = 0;
    bool damaged_ = true;
    bool help_ = false;
    bool helpChanged_ = false;
    // The screen with the help over it, while the help shows.
    std::vector<std::uint8_t> helpScreen_;
};

}  // namespace host::window
