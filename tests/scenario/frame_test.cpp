// The screen right after start: the frame and the first refresh of edit
// mode, pixel for pixel from the layout.
#include "support/play_session.h"

#include "program/play_run.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace testing_support;

TEST(StartUp, EmptyScriptStopsAtTheFirstKeyWaitWithStatus3) {
    PlayResult run = play("");
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "");
    expectFrame(run.screen);
}

TEST(StartUp, FirstRefreshShowsColourCursorAndPanels) {
    const Screen s = play("").screen;
    ASSERT_EQ(s.size(), 64000u);
    // The four labels in colour 15 on rows 19 to 22 from column 2.
    EXPECT_EQ(rowText(s, 19, 2, 6, 15), "NOVO  ");
    EXPECT_EQ(rowText(s, 20, 2, 6, 15), "ABRIR ");
    EXPECT_EQ(rowText(s, 21, 2, 6, 15), "SALVAR");
    EXPECT_EQ(rowText(s, 22, 2, 6, 15), "SAIR  ");
    // The swatch, the colour number and the position panel.
    EXPECT_TRUE(cellFilled(s, 10, 5, 15));
    EXPECT_EQ(rowText(s, 11, 1, 5, 7), " 15  ");
    EXPECT_EQ(rowText(s, 12, 1, 5, 7), "V: 1 ");
    EXPECT_EQ(rowText(s, 13, 1, 5, 7), "H: 1 ");
    // The marker under colour 15, and nothing else on its row.
    for (int x = 0; x < 320; ++x) {
        EXPECT_EQ(pixel(s, x, 6), x == 15 ? 15 : 0) << "marker row at " << x;
    }
    // The cursor: "#" in colour 15 at row 3, column 10, and preview pixel
    // (3, 24). Every other cell of the grid and the preview is black.
    EXPECT_TRUE(cellShows(s, 3, 10, '#', 15));
    for (int r = 1; r <= 20; ++r) {
        for (int c = 1; c <= 20; ++c) {
            if (r == 1 && c == 1) {
                continue;
            }
            EXPECT_TRUE(cellFilled(s, r + 2, c + 9, 0)) << "grid cell " << r << "," << c;
            EXPECT_EQ(pixel(s, c + 2, r + 23), 0) << "preview " << r << "," << c;
        }
    }
    EXPECT_EQ(pixel(s, 3, 24), 15);
}

TEST(StartUp, NothingElseIsDrawn) {
    const Screen s = play("").screen;
    ASSERT_EQ(s.size(), 64000u);
    // Right of the grid box and below the menu box the screen is black.
    for (int y = 0; y < 200; ++y) {
        for (int x = 234; x < 320; ++x) {
            if (y >= 1 && y <= 4 && x <= 247) {
                continue;  // the palette strip
            }
            ASSERT_EQ(pixel(s, x, y), 0) << x << "," << y;
        }
    }
    for (int y = 181; y < 200; ++y) {
        for (int x = 0; x < 70; ++x) {
            ASSERT_EQ(pixel(s, x, y), 0) << x << "," << y;
        }
    }
}

TEST(StartUp, PngSnapshotCarriesTheVgaPalette) {
    ScratchDir dir;
    const std::string png = dir.file("start.png");
    std::ostringstream out, err;
    ASSERT_EQ(host::play::runScript("snap:" + png, "script", "", out, err), 3) << err.str();
    const std::string bytes = readFile(png);
    ASSERT_GT(bytes.size(), 8u + 25 + 12 + 768);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // IHDR: 320 x 200, 8 bits, colour type 3 (palette).
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(static_cast<unsigned char>(bytes[18]), 320 >> 8);
    EXPECT_EQ(static_cast<unsigned char>(bytes[19]), 320 & 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[24]), 8);
    EXPECT_EQ(static_cast<unsigned char>(bytes[25]), 3);
    const auto plte = bytes.find("PLTE");
    ASSERT_NE(plte, std::string::npos);
    auto entry = [&](int index, int component) {
        return static_cast<unsigned char>(bytes[plte + 4 + index * 3 + component]);
    };
    // 6-bit components widened to 8 bits: 63 -> 255, 42 -> 170, 21 -> 85.
    EXPECT_EQ(entry(15, 0), 255);
    EXPECT_EQ(entry(7, 1), 170);
    EXPECT_EQ(entry(14, 2), 85);
    EXPECT_EQ(entry(1, 2), 170);
    // The hue blocks: entry 32 is (0, 0, 63), entry 40 is (63, 0, 0).
    EXPECT_EQ(entry(32, 2), 255);
    EXPECT_EQ(entry(40, 0), 255);
    EXPECT_EQ(entry(40, 2), 0);
    EXPECT_EQ(entry(250, 0), 0);
}

}  // namespace
