// The SDL side of the display: a resizable, high-DPI aware window titled
// "ZEBO" showing the 320 x 200 picture scaled by whole numbers with
// nearest-neighbour sampling and letterboxed in black. The picture is
// drawn straight into the window's pixels, and a present draws and sends
// to the display only the cells that changed since the last one: a key
// changes a few cells, and sending a whole large window for it would cost
// milliseconds. The window is drawn only when asked, so an idle editor
// costs nothing.
#include "host/window/window_display.h"

#include "console/screen/palette.h"
#include "host/help/help_overlay.h"
#include "host/window/window_connection.h"
#include "host/window/window_scaling.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace host::window {

namespace {

// Room guessed for the window's frame before the window manager has said
// how large it is, so that the window seldom has to shrink once shown.
constexpr int frameWidthGuess = 16;
constexpr int frameHeightGuess = 48;

PictureRect usableArea() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 && SDL_GetDisplayBounds(0, &usable) != 0) {
        return {};
    }
    return {usable.x, usable.y, usable.w, usable.h};
}

}  // namespace

struct WindowDisplay::Parts {
    SDL_Window* window = nullptr;
    // Where the picture is drawn when the window's own pixels are not 32
    // bits wide; SDL converts it into the window.
    SDL_Surface* shadow = nullptr;
    // The window's pixels as of the last present, and how the picture lay
    // on them: a new surface or size needs everything drawn again.
    SDL_Surface* surface = nullptr;
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    PictureMapping mapping;
    // What the window shows, so that a present draws only what differs.
    std::vector<std::uint8_t> shownPixels =
        std::vector<std::uint8_t>(static_cast<std::size_t>(pictureWidth * pictureHeight));
    std::array<std::uint32_t, 256> shownColours{};
    std::string title = "ZEBO";
    DisplayWatch watch;

    Parts() = default;
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;
    ~Parts() {
        if (shadow != nullptr) {
            SDL_FreeSurface(shadow);
        }
        // With the connection gone SDL would wait for ever for the server
        // to confirm the window's end; the program is ending, so the window
        // is left to the end of the process.
        if (window != nullptr && !watch.connectionBroken()) {
            SDL_DestroyWindow(window);
        }
        // After the window: its destruction may still bring an error
        // (another program destroyed it first), which must not end the
        // program.
        watch.stop();
    }
};

std::unique_ptr<WindowDisplay> WindowDisplay::open(FrameView frame, const WindowOptions& options,
                                                   std::string& reason, std::string& note) {
    // The window's own pixels, shared with the display server where it
    // can: the window opens in a fraction of the time it takes to load an
    // OpenGL driver, and only changed rectangles travel to the server.
    // Set over the environment too: the window's scaling and its
    // changed-cell updates are written for this surface alone.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    const PictureRect usable = usableArea();
    const int height = options.tallPixels ? tallPictureHeight : pictureHeight;
    // Beyond 16 the window would outgrow what a display server takes.
    const int asked = std::min(options.scale, 16);
    const WindowPlace guess =
        usable.width > 0
            ? placeWindow(usable, {frameHeightGuess, frameWidthGuess / 2, 0, frameWidthGuess / 2},
                          asked, options.tallPixels)
            : WindowPlace{std::max(asked, 1), 0, 0, false};
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // A full-screen window opens shown, as SDL makes it the screen's size
    // then; any other is placed before it is shown.
    flags |= options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_HIDDEN;
    auto parts = std::make_unique<Parts>();
    parts->window = SDL_CreateWindow("ZEBO", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     pictureWidth * guess.scale, height * guess.scale, flags);
    if (parts->window == nullptr) {
        reason = SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(parts->window, pictureWidth, pictureHeight);
    parts->watch.watch(parts->window);
    // The scale asked for (by --scale or the settings file) is too large.
    const auto tooLarge = [&](int taken) {
        note = "zebo: scale " + std::to_string(options.scale) +
               " makes a window larger than the screen (" + std::to_string(usable.width) + " x " +
               std::to_string(usable.height) + " with the window's frame); using scale " +
               std::to_string(taken);
    };
    // Sized to fit with its frame before it is shown; where the window
    // manager does not say how large that is, the guess stands.
    WindowFrame border;
    if (!options.fullscreen && usable.width > 0 && askFrameExtents(parts->window, border)) {
        const WindowPlace place = placeWindow(usable, border, asked, options.tallPixels);
        if (place.shrunk) {
            tooLarge(place.scale);
        }
        if (place.scale != guess.scale) {
            SDL_SetWindowSize(parts->window, pictureWidth * place.scale, height * place.scale);
        }
        // A window manager puts the frame where the window asks to be (the
        // window's gravity is the top left): ask for the frame's place.
        SDL_SetWindowPosition(parts->window, place.x - border.left, place.y - border.top);
    } else if (guess.shrunk && !options.fullscreen) {
        tooLarge(guess.scale);
    }
    if (!options.fullscreen) {
        SDL_ShowWindow(parts->window);
    }
    // Drawn without waiting for the display's refresh: the host itself
    // presents at most about 60 times a second, and a present must never
    // hold up the program.
    if (SDL_GetWindowSurface(parts->window) == nullptr) {
        reason = SDL_GetError();
        return nullptr;
    }
    SDL_StartTextInput();
    return std::unique_ptr<WindowDisplay>(
        new WindowDisplay(std::move(parts), frame, options.tallPixels));
}

WindowDisplay::WindowDisplay(std::unique_ptr<Parts> parts, FrameView frame, bool tallPixels)
    : parts_(std::move(parts)), frame_(frame), tallPixels_(tallPixels) {}

WindowDisplay::~WindowDisplay() = default;

void WindowDisplay::show(FrameView frame) {
    frame_ = frame;
    uploaded_ = false;
}

bool WindowDisplay::stale() const {
    return damaged_ || !uploaded_ || helpChanged_ ||
           (frame_.version != nullptr && *frame_.version != uploadedVersion_);
}

void WindowDisplay::present() {
    Parts& parts = *parts_;
    SDL_Surface* surface = SDL_GetWindowSurface(parts.window);
    if (surface == nullptr) {
        return;  // still stale: the next present tries again
    }
    bool whole = damaged_ || !uploaded_ || surface != parts.surface ||
                 surface->w != parts.surfaceWidth || surface->h != parts.surfaceHeight;
    SDL_Surface* target = surface;
    if (surface->format->BytesPerPixel != 4) {
        if (parts.shadow == nullptr || parts.shadow->w != surface->w ||
            parts.shadow->h != surface->h) {
            SDL_FreeSurface(parts.shadow);
            parts.shadow = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32,
                                                          SDL_PIXELFORMAT_RGB888);
            if (parts.shadow == nullptr) {
                return;
            }
            whole = true;
        }
        target = parts.shadow;
    }
    if (whole) {
        parts.surface = surface;
        parts.surfaceWidth = surface->w;
        parts.surfaceHeight = surface->h;
        parts.mapping = PictureMapping(pictureRect(surface->w, surface->h, tallPixels_));
        // The letterbox bars: drawn only here, since no present after
        // this one touches them.
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    }
    const bool drawable = frame_.pixels != nullptr && frame_.palette != nullptr;
    // What the window is to show: the frame, or the help drawn over a copy
    // of it. The changes are found against what it showed last, either way.
    const std::uint8_t* shown = frame_.pixels;
    if (drawable && help_) {
        helpScreen_.assign(frame_.pixels, frame_.pixels + pictureWidth * pictureHeight);
        drawHelpOverlay(helpScreen_.data());
        shown = helpScreen_.data();
    }
    std::vector<SDL_Rect> sent;
    if (drawable) {
        std::array<bool, 256> recoloured{};
        for (std::size_t i = 0; i < parts.shownColours.size(); ++i) {
            const std::uint8_t* rgb = frame_.palette + 3 * i;
            const Uint32 colour =
                SDL_MapRGB(target->format, console::widenComponent(rgb[0]),
                           console::widenComponent(rgb[1]), console::widenComponent(rgb[2]));
            recoloured[i] = colour != parts.shownColours[i];
            parts.shownColours[i] = colour;
        }
        const std::vector<PictureRect> changed =
            whole ? std::vector<PictureRect>{{0, 0, pictureWidth, pictureHeight}}
                  : changedParts(parts.shownPixels.data(), shown, recoloured);
        if (!changed.empty() && (!SDL_MUSTLOCK(target) || SDL_LockSurface(target) == 0)) {
            auto* pixels = static_cast<std::uint32_t*>(target->pixels);
            const int pitch = target->pitch / static_cast<int>(sizeof(std::uint32_t));
            for (const PictureRect& part : changed) {
                drawScaled(parts.mapping, part, shown, parts.shownColours, pixels, pitch);
                const PictureRect window = parts.mapping.windowRect(part);
                if (window.width > 0 && window.height > 0) {
                    sent.push_back({window.x, window.y, window.width, window.height});
                }
            }
            if (SDL_MUSTLOCK(target)) {
                SDL_UnlockSurface(target);
            }
        }
        std::memcpy(parts.shownPixels.data(), shown, parts.shownPixels.size());
        uploaded_ = true;
        helpChanged_ = false;
        uploadedVersion_ = frame_.version != nullptr ? *frame_.version : 0;
    }
    if (whole) {
        sent.assign(1, SDL_Rect{0, 0, surface->w, surface->h});
    }
    if (target != surface) {
        for (const SDL_Rect& rect : sent) {
            SDL_Rect from = rect;
            SDL_Rect to = rect;
            SDL_BlitSurface(target, &from, surface, &to);
        }
    }
    if (!sent.empty()) {
        SDL_UpdateWindowSurfaceRects(parts.window, sent.data(), static_cast<int>(sent.size()));
    }
    damaged_ = false;
}

std::optional<PicturePixel> WindowDisplay::pictureAt(int x, int y) const {
    // The pointer comes in the window's coordinates, the picture lies in
    // its pixels: with high DPI there are more pixels than coordinates.
    int width = 0;
    int height = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    SDL_GetWindowSize(parts_->window, &width, &height);
    SDL_GetWindowSizeInPixels(parts_->window, &pixelWidth, &pixelHeight);
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    const int px = static_cast<int>(static_cast<long long>(x) * pixelWidth / width);
    const int py = static_cast<int>(static_cast<long long>(y) * pixelHeight / height);
    return window::pictureAt(pictureRect(pixelWidth, pixelHeight, tallPixels_), px, py);
}

std::optional<PicturePixel> WindowDisplay::pictureAtFraction(float x, float y) const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(parts_->window, &width, &height);
    return pictureAt(static_cast<int>(x * static_cast<float>(width)),
                     static_cast<int>(y * static_cast<float>(height)));
}

void WindowDisplay::showHelp(bool shown) {
    if (shown != help_) {
        help_ = shown;
        helpChanged_ = true;
    }
}

void WindowDisplay::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(parts_->window) &
                       (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
    SDL_SetWindowFullscreen(parts_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    damaged_ = true;
}

int WindowDisplay::connection() const {
    return displayConnection(parts_->window);
}

void WindowDisplay::setTitle(const std::string& title) {
    if (title != parts_->title && !lost()) {
        parts_->title = title;
        SDL_SetWindowTitle(parts_->window, title.c_str());
    }
}

bool WindowDisplay::lost() const {
    return parts_->watch.lost();
}

const std::string& WindowDisplay::lostReason() const {
    return parts_->watch.reason();
}

void WindowDisplay::look(const SDL_SysWMmsg* message) {
    parts_->watch.look(message);
}

}  // namespace host::window
