// The picture's geometry in the window and its colours in 8 bits per
// component: nearest-neighbour whole-number scaling keeps every PC pixel a
// sharp, equal block, which is how the picture looked on the PC.
#include "host/window/window_scaling.h"

#include <algorithm>

namespace host::window {

PictureRect pictureRect(int outputWidth, int outputHeight, bool tallPixels) {
    const int baseWidth = pictureWidth;
    const int baseHeight = tallPixels ? tallPictureHeight : pictureHeight;
    outputWidth = std::max(outputWidth, 1);
    outputHeight = std::max(outputHeight, 1);
    const int scale = std::min(outputWidth / baseWidth, outputHeight / baseHeight);
    PictureRect rect;
    if (scale >= 1) {
        rect.width = baseWidth * scale;
        rect.height = baseHeight * scale;
    } else if (outputWidth * baseHeight <= outputHeight * baseWidth) {
        rect.width = outputWidth;
        rect.height = std::max(1, outputWidth * baseHeight / baseWidth);
    } else {
        rect.height = outputHeight;
        rect.width = std::max(1, outputHeight * baseWidth / baseHeight);
    }
    rect.x = (outputWidth - rect.width) / 2;
    rect.y = (outputHeight - rect.height) / 2;
    return rect;
}

int fittingScale(int desktopWidth, int desktopHeight, bool tallPixels) {
    const int baseHeight = tallPixels ? tallPictureHeight : pictureHeight;
    return std::max(1, std::min(desktopWidth / pictureWidth, desktopHeight / baseHeight));
}

std::array<std::uint32_t, 256> argbPalette(const std::uint8_t* palette) {
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::uint32_t red = widenComponent(palette[3 * i]);
        const std::uint32_t green = widenComponent(palette[3 * i + 1]);
        const std::uint32_t blue = widenComponent(palette[3 * i + 2]);
        colours[i] = 0xFF000000u | (red << 16) | (green << 8) | blue;
    }
    return colours;
}

}  // namespace host::window
