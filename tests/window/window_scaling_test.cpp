// Where the window host puts the 320 x 200 picture and in which colours:
// whole-number scales, centred in black bars, and the 6-bit palette widened
// to 8 bits.
#include "host/window/window_scaling.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>

namespace host::window {

void PrintTo(const PictureRect& rect, std::ostream* out) {
    *out << rect.width << "x" << rect.height << " at (" << rect.x << ", " << rect.y << ")";
}

}  // namespace host::window

namespace {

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

TEST(WidenComponent, MapsTheSixBitEndsToTheEightBitEnds) {
    EXPECT_EQ(host::window::widenComponent(0), 0);
    EXPECT_EQ(host::window::widenComponent(63), 255);
    EXPECT_EQ(host::window::widenComponent(42), 170);
    EXPECT_EQ(host::window::widenComponent(21), 85);
    EXPECT_EQ(host::window::widenComponent(32), 130);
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
