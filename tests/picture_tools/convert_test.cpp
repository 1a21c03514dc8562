// zebo convert between picture files, PNG, raw and JSON: round trips that
// must give back the same bytes or values, and the PNG files themselves as
// an independent reader sees them (header, palette, tRNS, pixels).
#include "png_fixture.h"
#include "support/play_session.h"
#include "tool_run.h"
#include "vga_oracle.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace testing_support;
using namespace tool_testing;

// Every colour 0 to 255 somewhere, most of them twice.
Cells everyColour() {
    Cells cells(400);
    for (int k = 0; k < 400; ++k) {
        // 7 is odd, so the products run through all 256 values before any comes again; cells 256
        // to 399 then repeat the first 144.
        cells[k] = (k * 7) % 256;
    }
    return cells;
}

// The picture holds 0 and 248 to 255, which all look black, so a PNG read by colour could not give
// the same file back. At scale 8 the reader must also bring each 8 x 8 block down to one cell.
TEST(ConvertRoundTrip, PictureThroughPngGivesTheSavedBytesBack) {
    ScratchDir dir;
    const Cells cells = everyColour();
    writeFile(dir.file("face.txt"), savedFile(cells));
    for (const char* scale : {"1", "8"}) {
        SCOPED_TRACE(scale);
        ToolResult toPng =
            runTool({"convert", "--scale", scale, dir.file("face.txt"), dir.file("face.png")});
        ASSERT_EQ(toPng.status, 0) << toPng.err;
        ToolResult back = runTool({"convert", dir.file("face.png"), dir.file("back.txt")});
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(back.err, "");  // read by index: nothing approximated
        EXPECT_EQ(readFile(dir.file("back.txt")), savedFile(cells));
    }
}

TEST(ConvertRoundTrip, PictureThroughRawGivesTheSavedBytesBack) {
    ScratchDir dir;
    const Cells cells = everyColour();
    writeFile(dir.file("face.txt"), savedFile(cells));
    ASSERT_EQ(runTool({"convert", dir.file("face.txt"), dir.file("face.raw")}).status, 0);
    // Raw is one byte a cell, row after row, with nothing before or after: 400 bytes.
    EXPECT_EQ(readFile(dir.file("face.raw")), std::string(cells.begin(), cells.end()));
    // The .pic ending must give the same picture text as .txt does elsewhere in these tests.
    ASSERT_EQ(runTool({"convert", dir.file("face.raw"), dir.file("back.pic")}).status, 0);
    EXPECT_EQ(readFile(dir.file("back.pic")), savedFile(cells));
}

TEST(ConvertRoundTrip, JsonHoldsTheSameValues) {
    ScratchDir dir;
    const Cells cells = everyColour();
    writeFile(dir.file("face.txt"), savedFile(cells));
    ASSERT_EQ(runTool({"convert", dir.file("face.txt"), dir.file("face.json")}).status, 0);
    // The whole file is compared as text, so the order of the keys, the lack of blanks and the
    // final line break count as well as the values.
    std::string expected = "{\"width\":20,\"height\":20,\"pixels\":[";
    for (int k = 0; k < 400; ++k) {
        expected += (k > 0 ? "," : "") + std::to_string(cells[k]);
    }
    EXPECT_EQ(readFile(dir.file("face.json")), expected + "]}\n");
}

TEST(ConvertRoundTrip, ValuesThatAreNotWholeStayInAPictureFileAndShowAsTheirColourElsewhere) {
    ScratchDir dir;
    // 2.5 and 3.5 show as 2 and 4 (halves to even); 0.4 as 0.
    std::string text = " 2.5 , 3.5 , .4 ";
    // Three values stand already, so 397 more make the 400 of a picture.
    for (int k = 3; k < 400; ++k) {
        text += ", 1 ";
    }
    writeFile(dir.file("odd.txt"), text);
    ASSERT_EQ(runTool({"convert", dir.file("odd.txt"), dir.file("copy.txt")}).status, 0);
    const std::string copy = readFile(dir.file("copy.txt"));
    // These 16 characters are the three odd values with their blanks and commas. The copy keeps
    // the spelling too: .4 must not become 0.4.
    EXPECT_EQ(copy.substr(0, 16), " 2.5 , 3.5 , .4 ");
    ASSERT_EQ(runTool({"convert", dir.file("odd.txt"), dir.file("odd.raw")}).status, 0);
    // The length is given because the string holds a zero byte, where a C string would end.
    // Rounding halves up would give 3 for the first byte instead of 2.
    EXPECT_EQ(readFile(dir.file("odd.raw")).substr(0, 4), std::string("\x02\x04\x00\x01", 4));
}

// The widenings differ slightly: a palette value of 42 becomes 170 by the first and third but 168
// by the second. Adding 31 before dividing by 63 rounds the third to the nearest whole number.
TEST(ConvertRoundTrip, VgaIndexedPngKeepsEveryIndex) {
    // Each of the three usual widenings of the palette counts as the VGA
    // palette, so even 0 and 248 to 255 (all black) keep their index.
    const std::vector<std::pair<const char*, int (*)(int)>> widenings = {
        {"v << 2 | v >> 4", [](int v) { return widened(v); }},
        {"v << 2", [](int v) { return v << 2; }},
        {"v * 255 / 63", [](int v) { return (v * 255 + 31) / 63; }},
    };
    for (const auto& [name, widen] : widenings) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        PngSpec spec;
        spec.colourType = PNG_COLOR_TYPE_PALETTE;
        for (const Colour& c : vgaPalette()) {
            spec.palette.push_back({static_cast<png_byte>(widen(c.red)),
                                    static_cast<png_byte>(widen(c.green)),
                                    static_cast<png_byte>(widen(c.blue))});
        }
        const Cells cells = everyColour();
        // The samples are the palette indices themselves; size and depth stay at the spec's
        // defaults, 20 x 20 and 8 bits.
        spec.samples.assign(cells.begin(), cells.end());
        writePng(dir.file("in.png"), spec);
        ToolResult toPicture = runTool({"convert", dir.file("in.png"), dir.file("in.txt")});
        ASSERT_EQ(toPicture.status, 0) << toPicture.err;
        EXPECT_EQ(readFile(dir.file("in.txt")), savedFile(cells));
        // The second half goes from the picture back to a PNG, so an index lost in either
        // direction shows.
        ASSERT_EQ(runTool({"convert", dir.file("in.txt"), dir.file("out.png")}).status, 0);
        const PngFile out = readPng(dir.file("out.png"));
        EXPECT_EQ(std::vector<int>(out.pixels.begin(), out.pixels.end()), cells);
    }
}

TEST(PngOutput, IsEightBitIndexedWithTheWholeWidenedVgaPalette) {
    ScratchDir dir;
    const Cells cells = everyColour();
    writeFile(dir.file("face.txt"), savedFile(cells));
    ASSERT_EQ(runTool({"convert", dir.file("face.txt"), dir.file("face.png")}).status, 0);
    const PngFile png = readPng(dir.file("face.png"));
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.interlace, PNG_INTERLACE_NONE);
    EXPECT_EQ(png.width, 20u);
    EXPECT_EQ(png.height, 20u);
    // Asserted rather than expected, because the loop below reads entries up to 255.
    ASSERT_EQ(png.palette.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        const Colour expected = widenedEntry(i);
        EXPECT_EQ(png.palette[i].red, expected.red) << "entry " << i;
        EXPECT_EQ(png.palette[i].green, expected.green) << "entry " << i;
        EXPECT_EQ(png.palette[i].blue, expected.blue) << "entry " << i;
    }
    // The picture has cells of value 0, but without --transparent they must not bring in a tRNS
    // chunk.
    EXPECT_FALSE(png.hasTrns);
    EXPECT_EQ(std::vector<int>(png.pixels.begin(), png.pixels.end()), cells);
}

TEST(PngOutput, ScaleMakesEachCellABlock) {
    ScratchDir dir;
    const Cells cells = everyColour();
    writeFile(dir.file("face.txt"), savedFile(cells));
    ASSERT_EQ(
        runTool({"convert", "--scale", "8", dir.file("face.txt"), dir.file("big.png")}).status, 0);
    const PngFile png = readPng(dir.file("big.png"));
    // Both sizes are asserted because at() checks no bounds and the loops run to 159.
    ASSERT_EQ(png.width, 160u);
    ASSERT_EQ(png.height, 160u);
    int wrong = 0;
    for (int y = 0; y < 160; ++y) {
        for (int x = 0; x < 160; ++x) {
            // Whole division takes a pixel to its cell: x 17, y 9 lies in row 1, column 2, which
            // is cell 22 with value 154. Misses are counted so that a wrong scale gives one
            // failure, not thousands.
            wrong += png.at(x, y) != cells[(y / 8) * 20 + x / 8];
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(PngOutput, TransparentAddsATrnsChunkForIndexZeroOnly) {
    ScratchDir dir;
    writeFile(dir.file("face.txt"), savedFile(everyColour()));
    ASSERT_EQ(runTool({"convert", "--transparent", dir.file("face.txt"), dir.file("t.png")}).status,
              0);
    const PngFile png = readPng(dir.file("t.png"));
    // Asserted first so that a missing chunk is told apart from one with the wrong alphas. A chunk
    // of 256 alphas would look the same in a viewer but does not pass.
    ASSERT_TRUE(png.hasTrns);
    // Entries beyond the chunk's are opaque, so one entry says it all.
    EXPECT_EQ(png.trnsAlpha, std::vector<png_byte>{0});
}

}  // namespace
