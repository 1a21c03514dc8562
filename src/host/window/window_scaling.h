// Where the 320 x 200 picture goes in the window, and in which colours.
// Kept apart from the SDL code so that the arithmetic can be tested alone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace host::window {

inline constexpr int pictureWidth = 320;
inline constexpr int pictureHeight = 200;
// With tall pixels the 200 rows fill the height of a 4:3 picture, as they
// did on a PC's monitor: 320 x 240 square units.
inline constexpr int tallPictureHeight = 240;

struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(PictureRect, PictureRect) = default;
};

// The picture's place in an output of the given size in pixels: the
// largest whole-number scale that fits, centred, with black bars around.
// An output smaller than one picture gets the picture shrunk to fit.
PictureRect pictureRect(int outputWidth, int outputHeight, bool tallPixels);

// A pixel of the 320 x 200 picture.
struct PicturePixel {
    int x = 0;
    int y = 0;
    friend constexpr bool operator==(PicturePixel, PicturePixel) = default;
};

// The picture pixel that window pixel (x, y) shows when the picture lies
// in rect, as sampleMap samples it; nothing in the black bars around it.
std::optional<PicturePixel> pictureAt(PictureRect rect, int x, int y);

// Which of `source` picture columns (or rows) each of `output` window
// columns shows, sampled at the window pixel's centre: at a whole scale s
// every picture column gets s window columns; between whole scales (tall
// pixels, a window smaller than the picture) some get one more or one less.
std::vector<int> sampleMap(int source, int output);

// Where the picture's pixels land in its rectangle in the window, and
// back: what a window pixel shows, and which window pixels show a part of
// the picture.
class PictureMapping {
public:
    PictureMapping() = default;
    explicit PictureMapping(PictureRect rect);

    const PictureRect& rect() const { return rect_; }
    // The picture column shown by window column rect().x + x, and the row
    // shown by window row rect().y + y.
    int column(int x) const { return columns_[static_cast<std::size_t>(x)]; }
    int row(int y) const { return rows_[static_cast<std::size_t>(y)]; }
    // The window pixels that show the given part of the picture; empty
    // where a shrunk picture shows none of it.
    PictureRect windowRect(PictureRect part) const;

private:
    PictureRect rect_;
    std::vector<int> columns_;
    std::vector<int> rows_;
    // Picture column i (row i) is on window columns [firstColumn_[i],
    // firstColumn_[i + 1]) of the rectangle; one more entry than the picture.
    std::vector<int> firstColumn_;
    std::vector<int> firstRow_;
};

// Draws a part of the picture (its pixels as palette indices, 320 a row)
// into 32-bit window pixels, pitch pixels a row, in the given colours.
void drawScaled(const PictureMapping& mapping, PictureRect part, const std::uint8_t* pixels,
                const std::array<std::uint32_t, 256>& colours, std::uint32_t* target, int pitch);

// The picture is compared with what the window shows in cells this size.
inline constexpr int changeCell = 8;
// More separate changed parts than this are drawn as one rectangle around
// them all: past this, one large update costs less than many small ones.
inline constexpr std::size_t maxChangedParts = 48;

// The parts of the picture that look different after than before (both
// 320 x 200 palette indices): the cells where an index changed or holds a
// recoloured palette entry, joined into rectangles, in no particular order.
std::vector<PictureRect> changedParts(const std::uint8_t* before, const std::uint8_t* after,
                                      const std::array<bool, 256>& recoloured);

// The largest whole scale at which the window fits a desktop area of the
// given size, and at least 1.
int fittingScale(int desktopWidth, int desktopHeight, bool tallPixels);

// The window manager's frame around the window, in pixels.
struct WindowFrame {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

// Where the first window goes: its scale and the top left of its inside.
struct WindowPlace {
    int scale = 1;
    int x = 0;
    int y = 0;
    bool shrunk = false;  // the scale asked for did not fit
};

// The window at the scale asked for (0: the largest that fits), or the
// largest that fits when that is too large, placed so that the window and
// its frame lie centred in the desktop's usable area (the screen without
// panels).
WindowPlace placeWindow(PictureRect usable, WindowFrame frame, int askedScale, bool tallPixels);

// The palette (256 entries of red, green, blue, 6 bits each) as 0xAARRGGBB
// values with full alpha.
std::array<std::uint32_t, 256> argbPalette(const std::uint8_t* palette);

}  // namespace host::window
