// GIFs of pictures, through giflib: one picture, or an animation of
// several, one frame a picture, that loops for ever. Every GIF has the
// whole VGA palette as its global colour table, widened to 8 bits as the
// PNGs are, so index n is colour n.
#pragma once

#include "picture_tools/picture.h"

#include <string>
#include <vector>

namespace picture_tools {

// The longest delay a GIF frame can have: 65535 hundredths of a second.
inline constexpr long longestGifDelay_ms = 655350;

struct GifStyle {
    int scale = 1;                 // each cell as scale x scale pixels
    bool transparentZero = false;  // index 0 transparent
};

// A picture as a GIF of 20 x 20 pixels, or 20N x 20N (scale N). Throws
// ToolError when it cannot be made.
std::string pictureGif(const Colours& colours, const GifStyle& style);

// The pictures as the frames of an animation, each shown for delay_ms (a
// multiple of 10 up to longestGifDelay_ms), looping. Frames with
// transparency are cleared before the next, so none shows through another.
std::string animatedGif(const std::vector<Colours>& frames, const GifStyle& style, long delay_ms);

}  // namespace picture_tools
