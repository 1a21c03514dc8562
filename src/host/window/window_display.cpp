// The SDL side of the display: a resizable, high-DPI aware window titled
// "ZEBO" with a streaming texture of the 320 x 200 picture, scaled by whole
// numbers with nearest-neighbour sampling and letterboxed in black. The
// framebuffer is converted to colours only when its version changed, and
// the window is drawn only when asked, so an idle editor costs nothing.
#include "host/window/window_display.h"

#include "host/window/window_scaling.h"

#include <SDL.h>

#include <algorithm>

namespace host::window {

namespace {

// Room left for the window's title bar and frame when the scale is chosen
// to fit the desktop.
constexpr int decorationAllowance = 48;

int chooseScale(const WindowOptions& options) {
    if (options.scale > 0) {
        // Beyond this the window would outgrow what a display server takes.
        return std::min(options.scale, 16);
    }
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return 1;
    }
    return fittingScale(usable.w, usable.h - decorationAllowance, options.tallPixels);
}

}  // namespace

struct WindowDisplay::Parts {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;

    Parts() = default;
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;
    ~Parts() {
        if (texture != nullptr) {
            SDL_DestroyTexture(texture);
        }
        if (renderer != nullptr) {
            SDL_DestroyRenderer(renderer);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
    }
};

std::unique_ptr<WindowDisplay> WindowDisplay::open(FrameView frame, const WindowOptions& options,
                                                   std::string& reason) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // SDL's software renderer, drawing straight into the window: scaling a
    // 320 x 200 picture that changes only on a key costs little, and it
    // opens the window in a fraction of the time it takes to load an
    // OpenGL driver. SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in
    // the environment still choose otherwise.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const int scale = chooseScale(options);
    const int height = options.tallPixels ? tallPictureHeight : pictureHeight;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    auto parts = std::make_unique<Parts>();
    parts->window = SDL_CreateWindow("ZEBO", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     pictureWidth * scale, height * scale, flags);
    if (parts->window == nullptr) {
        reason = SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(parts->window, pictureWidth, pictureHeight);
    // No vsync: the host itself presents at most about 60 times a second,
    // and a present must never hold up the program.
    parts->renderer = SDL_CreateRenderer(parts->window, -1, 0);
    // Where the preferred renderer cannot draw into this window, any other.
    for (int index = 0; parts->renderer == nullptr && index < SDL_GetNumRenderDrivers(); ++index) {
        parts->renderer = SDL_CreateRenderer(parts->window, index, 0);
    }
    if (parts->renderer == nullptr) {
        reason = SDL_GetError();
        return nullptr;
    }
    parts->texture = SDL_CreateTexture(parts->renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, pictureWidth, pictureHeight);
    if (parts->texture == nullptr) {
        reason = SDL_GetError();
        return nullptr;
    }
    SDL_SetTextureScaleMode(parts->texture, SDL_ScaleModeNearest);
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
    return damaged_ || !uploaded_ ||
           (frame_.version != nullptr && *frame_.version != uploadedVersion_);
}

void WindowDisplay::present() {
    const bool changed =
        !uploaded_ || (frame_.version != nullptr && *frame_.version != uploadedVersion_);
    if (changed && frame_.pixels != nullptr && frame_.palette != nullptr) {
        const std::array<std::uint32_t, 256> colours = argbPalette(frame_.palette);
        void* target = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(parts_->texture, nullptr, &target, &pitch) == 0) {
            auto* bytes = static_cast<unsigned char*>(target);
            for (int y = 0; y < pictureHeight; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(
                    bytes + static_cast<std::ptrdiff_t>(y) * pitch);
                const std::uint8_t* source = frame_.pixels + y * pictureWidth;
                for (int x = 0; x < pictureWidth; ++x) {
                    row[x] = colours[source[x]];
                }
            }
            SDL_UnlockTexture(parts_->texture);
        }
        uploaded_ = true;
        uploadedVersion_ = frame_.version != nullptr ? *frame_.version : 0;
    }
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(parts_->renderer, &width, &height);
    const PictureRect rect = pictureRect(width, height, tallPixels_);
    const SDL_Rect destination{rect.x, rect.y, rect.width, rect.height};
    SDL_SetRenderDrawColor(parts_->renderer, 0, 0, 0, 255);
    SDL_RenderClear(parts_->renderer);
    if (uploaded_) {
        SDL_RenderCopy(parts_->renderer, parts_->texture, nullptr, &destination);
    }
    SDL_RenderPresent(parts_->renderer);
    damaged_ = false;
}

void WindowDisplay::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(parts_->window) &
                       (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
    SDL_SetWindowFullscreen(parts_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    damaged_ = true;
}

}  // namespace host::window
