// The framed GIFs, written through giflib's own encoder so that the
// readers under test meet a file they did not make.
#include "framed_gif.h"

#include "vga_oracle.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <vector>

namespace tool_testing {

void writeFramedGif(const std::string& path, const FramedGif& g) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    EGifSetGifVersion(gif, true);
    std::vector<GifColorType> colours;
    for (int i = 0; i < 256; ++i) {
        const Colour c = g.vga ? widenedEntry(i) : Colour{i, 255 - i, (i * 7) % 256};
        colours.push_back({static_cast<GifByteType>(c.red), static_cast<GifByteType>(c.green),
                           static_cast<GifByteType>(c.blue)});
    }
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    ASSERT_EQ(EGifPutScreenDesc(gif, g.screenWidth, g.screenHeight, 8, 0, map), GIF_OK);
    GifFreeMapObject(map);
    if (g.transparent >= 0) {
        GraphicsControlBlock control{};
        control.TransparentColor = g.transparent;
        GifByteType extension[4] = {};
        EGifGCBToExtension(&control, extension);
        ASSERT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), GIF_OK);
    }
    ASSERT_EQ(EGifPutImageDesc(gif, g.left, g.top, g.width, g.height, false, nullptr), GIF_OK);
    for (int y = 0; y < g.height; ++y) {
        std::vector<GifPixelType> line;
        for (int x = 0; x < g.width; ++x) {
            // Every sort of index, the transparent one and 0 among them.
            line.push_back(static_cast<GifPixelType>((x * 7 + y * 29 + 1) % 256));
        }
        ASSERT_EQ(EGifPutLine(gif, line.data(), g.width), GIF_OK);
    }
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

}  // namespace tool_testing
