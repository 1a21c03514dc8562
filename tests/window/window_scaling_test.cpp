// Where the window host puts the 320 x 200 picture and in which colours:
// whole-number scales, centred in black bars, and the 6-bit palette widened
// to 8 bits; which window pixels show which picture pixels, and which parts
// of the picture a present must draw again.
#include "host/window/window_scaling.h"

#include "console/screen/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

namespace host::window {

void PrintTo(const PictureRect& rect, std::ostream* out) {
    *out << rect.width << "x" << rect.height << " at (" << rect.x << ", " << rect.y << ")";
}

void PrintTo(PicturePixel pixel, std::ostream* out) {
    *out << "(" << pixel.x << ", " << pixel.y << ")";
}

}  // namespace host::window

namespace {

using host::window::pictureAt;
using host::window::PictureMapping;
using host::window::PicturePixel;
using host::window::PictureRect;
using host::window::pictureRect;

TEST(PictureRect, FillsAWindowOfExactlyTwiceThePicture) {
    EXPECT_EQ(pictureRect(640, 400, false), (PictureRect{0, 0, 640, 400}));
}

TEST(PictureRect, UsesTheLargestWholeScaleAndCentresIt) {
    // 1000 x 700 holds scale 3 (960 x 600), not 3.125 or 3.5.
    EXPECT_EQ(pictureRect(1000, 700, false), (PictureRect{20, 50, 960, 600}));
    // 1280 x 1024: the width allows 4, the height 5.
    EXPECT_EQ(pictureRect(1280, 1024, false), (PictureRect{0, 112, 1280, 800}));
}

TEST(PictureRect, TallPixelsGiveAFourToThreePicture) {
    EXPECT_EQ(pictureRect(640, 480, true), (PictureRect{0, 0, 640, 480}));
    EXPECT_EQ(pictureRect(1920, 1080, true), (PictureRect{320, 60, 1280, 960}));
}

TEST(PictureRect, ShrinksIntoAnOutputSmallerThanThePicture) {
    EXPECT_EQ(pictureRect(160, 100, false), (PictureRect{0, 0, 160, 100}));
    EXPECT_EQ(pictureRect(160, 400, false), (PictureRect{0, 150, 160, 100}));
    EXPECT_EQ(pictureRect(0, 0, false).width, 1);
}

TEST(FittingScale, IsTheLargestWholeScaleThatFitsAndAtLeastOne) {
    EXPECT_EQ(host::window::fittingScale(1280, 976, false), 4);
    EXPECT_EQ(host::window::fittingScale(1920, 1032, false), 5);
    EXPECT_EQ(host::window::fittingScale(1920, 1032, true), 4);
    EXPECT_EQ(host::window::fittingScale(300, 150, false), 1);
}

TEST(PlaceWindow, FitsTheWindowWithItsFrameInTheUsableArea) {
    using host::window::placeWindow;
    using host::window::WindowFrame;
    const PictureRect screen{0, 0, 1280, 1024};
    // No frame: 1280 x 800 fits a 1280 x 1024 screen exactly.
    auto place = placeWindow(screen, WindowFrame{}, 0, false);
    EXPECT_EQ(place.scale, 4);
    EXPECT_EQ(place.x, 0);
    EXPECT_EQ(place.y, 112);
    // A frame 1 pixel wide with a title bar of 22: scale 4 would be 1282
    // wide, so 3 (962 x 623 with the frame), centred: (1280 - 962) / 2 + 1.
    const WindowFrame frame{22, 1, 1, 1};
    place = placeWindow(screen, frame, 0, false);
    EXPECT_EQ(place.scale, 3);
    EXPECT_EQ(place.x, 160);
    EXPECT_EQ(place.y, (1024 - 623) / 2 + 22);
    EXPECT_FALSE(place.shrunk);
    // A panel takes the top 30 rows; tall pixels make it 240 rows a scale.
    place = placeWindow({0, 30, 1280, 994}, frame, 0, true);
    EXPECT_EQ(place.scale, 3);
    EXPECT_EQ(place.y, 30 + (994 - 743) / 2 + 22);
    // A scale asked for that fits is taken; one that does not is shrunk.
    EXPECT_EQ(placeWindow(screen, frame, 2, false).scale, 2);
    place = placeWindow(screen, frame, 16, false);
    EXPECT_EQ(place.scale, 3);
    EXPECT_TRUE(place.shrunk);
    // A screen too small for scale 1 still gets scale 1, at its corner.
    place = placeWindow({0, 0, 300, 150}, frame, 0, false);
    EXPECT_EQ(place.scale, 1);
    EXPECT_EQ(place.x, 1);
    EXPECT_EQ(place.y, 22);
}

TEST(SampleMap, GivesEachColumnScaleWindowColumnsAtAWholeScale) {
    const std::vector<int> samples = host::window::sampleMap(320, 1280);
    ASSERT_EQ(samples.size(), 1280u);
    for (int o = 0; o < 1280; ++o) {
        EXPECT_EQ(samples[static_cast<std::size_t>(o)], o / 4) << "window column " << o;
    }
}

TEST(SampleMap, StretchesTheRowsInOrderForTallPixels) {
    // 200 rows on 480 window rows (4:3 at scale 2): each 2 or 3 of them.
    const std::vector<int> samples = host::window::sampleMap(200, 480);
    ASSERT_EQ(samples.size(), 480u);
    std::vector<int> count(200);
    for (std::size_t o = 0; o < samples.size(); ++o) {
        ASSERT_GE(samples[o], 0);
        ASSERT_LT(samples[o], 200);
        if (o > 0) {
            ASSERT_TRUE(samples[o] == samples[o - 1] || samples[o] == samples[o - 1] + 1)
                << "window row " << o;
        }
        ++count[static_cast<std::size_t>(samples[o])];
    }
    for (int row = 0; row < 200; ++row) {
        EXPECT_TRUE(count[static_cast<std::size_t>(row)] == 2 ||
                    count[static_cast<std::size_t>(row)] == 3)
            << "picture row " << row << " on " << count[static_cast<std::size_t>(row)];
    }
}

TEST(SampleMap, ShrinksByTakingTheColumnUnderEachWindowPixelsCentre) {
    const std::vector<int> samples = host::window::sampleMap(320, 160);
    ASSERT_EQ(samples.size(), 160u);
    EXPECT_EQ(samples.front(), 1);
    EXPECT_EQ(samples[1], 3);
    EXPECT_EQ(samples.back(), 319);
}

TEST(PictureAt, MapsAWindowPixelBackToThePicturePixelItShows) {
    struct Case {
        PictureRect rect;
        int x, y;
        std::optional<PicturePixel> pixel;
    };
    const Case cases[] = {
        // Scale 3, centred in 1000 x 700.
        {{20, 50, 960, 600}, 20, 50, PicturePixel{0, 0}},
        {{20, 50, 960, 600}, 22, 52, PicturePixel{0, 0}},
        {{20, 50, 960, 600}, 23, 55, PicturePixel{1, 1}},
        {{20, 50, 960, 600}, 979, 649, PicturePixel{319, 199}},
        {{20, 50, 960, 600}, 19, 100, std::nullopt},
        {{20, 50, 960, 600}, 980, 100, std::nullopt},
        {{20, 50, 960, 600}, 100, 49, std::nullopt},
        {{20, 50, 960, 600}, 100, 650, std::nullopt},
        // Scale 1, and tall pixels at scale 1: 240 rows for 200.
        {{0, 0, 320, 200}, 319, 199, PicturePixel{319, 199}},
        {{0, 0, 320, 240}, 5, 6, PicturePixel{5, 5}},
        {{0, 0, 320, 240}, 5, 239, PicturePixel{5, 199}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(pictureAt(c.rect, c.x, c.y), c.pixel);
    }
    // Wherever the pointer is, it lands on the pixel the window shows
    // there, tall pixels at a scale of 2 too.
    const PictureRect tall{0, 0, 640, 480};
    const PictureMapping mapping(tall);
    for (int y = 0; y < tall.height; ++y) {
        ASSERT_EQ(pictureAt(tall, 7, y)->y, mapping.row(y)) << y;
    }
    for (int x = 0; x < tall.width; ++x) {
        ASSERT_EQ(pictureAt(tall, x, 9)->x, mapping.column(x)) << x;
    }
}

TEST(PictureMapping, FindsTheWindowPixelsOfAPartOfThePicture) {
    const host::window::PictureMapping mapping(PictureRect{20, 50, 960, 600});
    EXPECT_EQ(mapping.windowRect({8, 16, 8, 8}), (PictureRect{44, 98, 24, 24}));
    EXPECT_EQ(mapping.windowRect({0, 0, 320, 200}), (PictureRect{20, 50, 960, 600}));
    EXPECT_EQ(mapping.column(5), 1);
    EXPECT_EQ(mapping.row(599), 199);
}

TEST(PictureMapping, CoversTheWholeRectangleWithTallPixels) {
    const host::window::PictureMapping mapping(PictureRect{320, 60, 1280, 960});
    EXPECT_EQ(mapping.windowRect({0, 0, 320, 200}), (PictureRect{320, 60, 1280, 960}));
    // Rows 0 to 99 are the top half of the window rows, to within a row.
    const PictureRect top = mapping.windowRect({0, 0, 320, 100});
    EXPECT_EQ(top.y, 60);
    EXPECT_EQ(top.height, 480);
}

TEST(PictureMapping, GivesNoWindowPixelsForAColumnAShrunkPictureSkips) {
    const host::window::PictureMapping mapping(PictureRect{0, 0, 160, 100});
    EXPECT_EQ(mapping.windowRect({0, 0, 1, 1}).width, 0);
    EXPECT_EQ(mapping.windowRect({1, 1, 1, 1}), (PictureRect{0, 0, 1, 1}));
}

// A picture whose indices vary along its rows and down its columns, in
// colours that tell the indices apart.
struct TestPicture {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(320 * 200);
    std::array<std::uint32_t, 256> colours{};
    TestPicture() {
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = static_cast<std::uint8_t>((i % 320) * 7 + (i / 320) * 13);
        }
        for (std::size_t i = 0; i < colours.size(); ++i) {
            colours[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010203u);
        }
    }
    std::uint32_t colourAt(int x, int y) const {
        return colours[pixels[static_cast<std::size_t>(y * 320 + x)]];
    }
};

TEST(DrawScaled, DrawsEachPictureRowAsWholeBlocksAtTheRectangle) {
    const TestPicture picture;
    constexpr int width = 700;
    constexpr int height = 420;
    constexpr std::uint32_t untouched = 0x12345678u;
    std::vector<std::uint32_t> window(static_cast<std::size_t>(width * height), untouched);
    const host::window::PictureMapping mapping(PictureRect{30, 10, 640, 400});
    host::window::drawScaled(mapping, {0, 0, 320, 200}, picture.pixels.data(), picture.colours,
                             window.data(), width);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool inside = x >= 30 && x < 670 && y >= 10 && y < 410;
            const std::uint32_t expected =
                inside ? picture.colourAt((x - 30) / 2, (y - 10) / 2) : untouched;
            ASSERT_EQ(window[static_cast<std::size_t>(y * width + x)], expected)
                << "window pixel (" << x << ", " << y << ")";
        }
    }
}

TEST(DrawScaled, DrawsOnlyThePartAskedFor) {
    const TestPicture picture;
    constexpr int width = 960;
    constexpr int height = 600;
    std::vector<std::uint32_t> window(static_cast<std::size_t>(width * height), 0);
    const host::window::PictureMapping mapping(PictureRect{0, 0, width, height});
    host::window::drawScaled(mapping, {16, 8, 8, 16}, picture.pixels.data(), picture.colours,
                             window.data(), width);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool inside = x >= 48 && x < 72 && y >= 24 && y < 72;
            const std::uint32_t expected = inside ? picture.colourAt(x / 3, y / 3) : 0;
            ASSERT_EQ(window[static_cast<std::size_t>(y * width + x)], expected)
                << "window pixel (" << x << ", " << y << ")";
        }
    }
}

TEST(DrawScaled, StretchesRowsForTallPixels) {
    const TestPicture picture;
    std::vector<std::uint32_t> window(static_cast<std::size_t>(640 * 480), 0);
    const host::window::PictureMapping mapping(PictureRect{0, 0, 640, 480});
    host::window::drawScaled(mapping, {0, 0, 320, 200}, picture.pixels.data(), picture.colours,
                             window.data(), 640);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            ASSERT_EQ(window[static_cast<std::size_t>(y * 640 + x)],
                      picture.colourAt(x / 2, mapping.row(y)))
                << "window pixel (" << x << ", " << y << ")";
        }
    }
}

class ChangedParts : public testing::Test {
protected:
    std::vector<std::uint8_t> before = std::vector<std::uint8_t>(320 * 200, 1);
    std::vector<std::uint8_t> after = before;
    std::array<bool, 256> recoloured{};

    void set(int x, int y, std::uint8_t index) {
        after[static_cast<std::size_t>(y * 320 + x)] = index;
    }
    std::vector<PictureRect> parts() const {
        std::vector<PictureRect> found =
            host::window::changedParts(before.data(), after.data(), recoloured);
        std::sort(found.begin(), found.end(), [](const PictureRect& a, const PictureRect& b) {
            return a.y != b.y ? a.y < b.y : a.x < b.x;
        });
        return found;
    }
};

TEST_F(ChangedParts, AreNoneForTheSamePicture) {
    EXPECT_TRUE(parts().empty());
}

TEST_F(ChangedParts, AreTheCellOfAChangedPixel) {
    set(83, 197, 2);
    EXPECT_EQ(parts(), (std::vector<PictureRect>{{80, 192, 8, 8}}));
}

TEST_F(ChangedParts, JoinNeighbouringCellsAlongABandAndDownACommonSpan) {
    set(0, 0, 2);
    set(15, 7, 2);  // the next cell along
    set(3, 8, 2);   // the same two cells in the band below
    set(12, 12, 2);
    set(319, 20, 2);  // a cell apart
    EXPECT_EQ(parts(), (std::vector<PictureRect>{{0, 0, 16, 16}, {312, 16, 8, 8}}));
}

TEST_F(ChangedParts, IncludeEveryCellThatShowsARecolouredEntry) {
    set(100, 100, 7);
    before[100 * 320 + 100] = 7;  // the same index, in a new colour
    recoloured[7] = true;
    EXPECT_EQ(parts(), (std::vector<PictureRect>{{96, 96, 8, 8}}));
    recoloured[1] = true;  // the colour of every other pixel
    EXPECT_EQ(parts(), (std::vector<PictureRect>{{0, 0, 320, 200}}));
}

TEST_F(ChangedParts, BecomeOneRectangleAroundThemWhenThereAreVeryMany) {
    // A changed cell in every other cell of every other band, far more
    // separate parts than are worth sending one by one.
    for (int y = 8; y < 180; y += 16) {
        for (int x = 16; x < 300; x += 16) {
            set(x, y, 3);
        }
    }
    EXPECT_EQ(parts(), (std::vector<PictureRect>{{16, 8, 280, 168}}));
}

TEST(WidenComponent, MapsTheSixBitEndsToTheEightBitEnds) {
    EXPECT_EQ(console::widenComponent(0), 0);
    EXPECT_EQ(console::widenComponent(63), 255);
    EXPECT_EQ(console::widenComponent(42), 170);
    EXPECT_EQ(console::widenComponent(21), 85);
    EXPECT_EQ(console::widenComponent(32), 130);
}

TEST(ArgbPalette, GivesOpaqueColoursInRedGreenBlueOrder) {
    std::array<std::uint8_t, 256 * 3> palette{};
    palette[3 * 1 + 2] = 42;  // entry 1: (0, 0, 42), the VGA blue
    palette[3 * 14 + 0] = 63;
    palette[3 * 14 + 1] = 63;
    palette[3 * 14 + 2] = 21;  // entry 14: yellow
    const auto colours = host::window::argbPalette(palette.data());
    EXPECT_EQ(colours[0], 0xFF000000u);
    EXPECT_EQ(colours[1], 0xFF0000AAu);
    EXPECT_EQ(colours[14], 0xFFFFFF55u);
}

}  // namespace
