// zebo sheet and zebo slice: pictures side by side in one PNG with their
// frames in JSON, and a sheet cut back into picture files.
#include "png_fixture.h"
#include "support/play_session.h"
#include "tool_run.h"
#include "vga_oracle.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace testing_support;
using namespace tool_testing;

// Runs the sheet and slice commands inside the test process and checks their exit status, their
// exact error text and the files they leave in a fresh scratch directory. The generator here gives
// each picture number its own 400 cells, a run that climbs by one and wraps at 248, so a swapped
// or shifted picture shows up as wrong cells: picture 1 starts at 50 and its cell 198 is 0.
// Expected results come from that generator, from savedFile and from the palette oracle, not from
// the tool's own output.
Cells pictureNumber(int n) {
    Cells cells(400);
    for (int k = 0; k < 400; ++k) {
        cells[k] = (k + n * 50) % 248;
    }
    return cells;
}

TEST(Sheet, PutsThePicturesRowByRowWithTheirFrames) {
    ScratchDir dir;
    std::vector<std::string> names;
    for (int n = 1; n <= 3; ++n) {
        names.push_back(dir.file("p" + std::to_string(n) + ".txt"));
        writeFile(names.back(), savedFile(pictureNumber(n)));
    }
    std::vector<std::string> arguments = {"sheet",
                                          "--columns",
                                          "2",
                                          "--scale",
                                          "2",
                                          "--data",
                                          dir.file("s.json"),
                                          "--transparent",
                                          "-o",
                                          dir.file("s.png")};
    arguments.insert(arguments.end(), names.begin(), names.end());
    const ToolResult result = runTool(arguments);
    ASSERT_EQ(result.status, 0) << result.err;

    const PngFile png = readPng(dir.file("s.png"));
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
    // Each 20 x 20 picture becomes 40 x 40 at scale 2, and three pictures in two columns need two
    // rows, hence 80 x 80.
    ASSERT_EQ(png.width, 80u);
    ASSERT_EQ(png.height, 80u);
    // A single alpha entry covers palette index 0 alone; the indices after it have none and so
    // stay opaque.
    EXPECT_EQ(png.trnsAlpha, std::vector<png_byte>{0});
    int wrong = 0;
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 80; ++x) {
            const int place = (y / 40) * 2 + x / 40;  // the fourth place is empty
            // Undoes the scaling. Pixel (41, 3) lies in place 1, at row 3 / 2 = 1 and column 1 / 2
            // = 0, so cell 20 of picture 2, which is 120.
            const int cell = ((y % 40) / 2) * 20 + (x % 40) / 2;
            // Mismatches are counted rather than expected one by one, so a broken sheet gives one
            // failure and not up to 6400.
            wrong += png.at(x, y) != (place < 3 ? pictureNumber(place + 1)[cell] : 0);
        }
    }
    EXPECT_EQ(wrong, 0);
    // The frames are in sheet pixels, after scaling, and the empty fourth place gets no entry.
    EXPECT_EQ(readFile(dir.file("s.json")),
              "[\n"
              "  {\"filename\":\"" +
                  names[0] +
                  "\",\"frame\":{\"x\":0,\"y\":0,\"w\":40,\"h\":40}},\n"
                  "  {\"filename\":\"" +
                  names[1] +
                  "\",\"frame\":{\"x\":40,\"y\":0,\"w\":40,\"h\":40}},\n"
                  "  {\"filename\":\"" +
                  names[2] +
                  "\",\"frame\":{\"x\":0,\"y\":40,\"w\":40,\"h\":40}}\n"
                  "]\n");
}

// The good picture comes first, so a sheet begun before all inputs were read would be left behind
// here.
TEST(Sheet, AFailedPictureWritesNoSheet) {
    ScratchDir dir;
    writeFile(dir.file("good.txt"), savedFile(pictureNumber(1)));
    writeFile(dir.file("bad.txt"), " 300 ");
    const ToolResult result =
        runTool({"sheet", "-o", dir.file("s.png"), dir.file("good.txt"), dir.file("bad.txt")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "zebo: " + dir.file("bad.txt") +
                              ": item 1 (row 1, column 1): Illegal function call\n"
                              "zebo: " +
                              dir.file("s.png") + ": not written, since a picture failed\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("s.png")));
}

TEST(Slice, CutsASheetBackIntoItsPictures) {
    ScratchDir dir;
    std::vector<std::string> names;
    for (int n = 1; n <= 3; ++n) {
        names.push_back(dir.file("p" + std::to_string(n) + ".txt"));
        writeFile(names.back(), savedFile(pictureNumber(n)));
    }
    std::vector<std::string> arguments = {"sheet", "--columns",        "2", "--scale", "3",
                                          "-o",    dir.file("art.png")};
    arguments.insert(arguments.end(), names.begin(), names.end());
    ASSERT_EQ(runTool(arguments).status, 0);
    const ToolResult result =
        runTool({"slice", "--scale", "3", "-o", dir.file("cut"), dir.file("art.png")});
    ASSERT_EQ(result.status, 0) << result.err;
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(readFile(dir.file("cut/art-" + std::to_string(n) + ".txt")),
                  savedFile(pictureNumber(n)));
    }
    // Three pictures in two columns leave the fourth place empty. The slice can't tell that from a
    // picture of zeros, so it writes one.
    EXPECT_EQ(readFile(dir.file("cut/art-4.txt")), savedFile(Cells(400, 0)));
    EXPECT_EQ(filesIn(dir.path() / "cut").size(), 4u);
}

TEST(Slice, ReadsATrueColourSheetByColour) {
    ScratchDir dir;
    // Two pictures across, one of white and one of full red; alpha 0 at
    // one pixel of the second.
    PngSpec spec = rgbaSpec(40, 20, 255, 255, 255, 255);
    for (int y = 0; y < 20; ++y) {
        for (int x = 20; x < 40; ++x) {
            // Four bytes a pixel, red first: clearing the second and third leaves red and alpha at
            // 255.
            const std::size_t at = (static_cast<std::size_t>(y) * 40 + x) * 4;
            spec.samples[at + 1] = spec.samples[at + 2] = 0;
        }
    }
    // Sheet pixel (25, 5) is column 5, row 5 of the second picture, the cell 5 * 20 + 5 set to 0
    // below.
    spec.samples[(5 * 40 + 25) * 4 + 3] = 0;
    writePng(dir.file("rgb.png"), spec);
    const ToolResult result = runTool({"slice", "-o", dir.path().string(), dir.file("rgb.png")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readFile(dir.file("rgb-1.txt")), savedFile(Cells(400, 15)));
    // Entry 40 is 32 + 8, the ninth hue of the first block: (63, 0, 0), widened to (255, 0, 0).
    Cells red(400, exactIndex(widenedEntry(40)));
    red[5 * 20 + 5] = 0;
    EXPECT_EQ(readFile(dir.file("rgb-2.txt")), savedFile(red));
}

TEST(Slice, ASheetOfTheWrongSizeWritesNothing) {
    struct Case {
        int width, height;
        std::vector<std::string> options;
        std::string why;
    };
    const Case cases[] = {
        {50, 20, {}, "the image is 50 x 20, which is no whole number of 20 x 20 pictures"},
        {40,
         40,
         {"--scale", "3"},
         "the image is 40 x 40, which is no whole number of 60 x 60 pictures (--scale 3)"},
        {80,
         40,
         {"--scale", "2"},
         "picture 1 is not made of 2 x 2 blocks of one colour (--scale 2) (the block of row 1, "
         "column 1 is not)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScratchDir dir;
        PngSpec spec = rgbaSpec(c.width, c.height, 0, 0, 170, 255);
        // Makes the top left pixel differ from its neighbours. Only the last case gets as far as
        // noticing, since the other two already fail on their size.
        spec.samples[0] = 255;
        writePng(dir.file("s.png"), spec);
        std::vector<std::string> arguments = {"slice", "-o", dir.file("cut")};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(dir.file("s.png"));
        const ToolResult result = runTool(arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "zebo: " + dir.file("s.png") + ": " + c.why + "\n");
        // Even the output directory must not be made when the sheet is refused.
        EXPECT_FALSE(std::filesystem::exists(dir.file("cut")));
    }
}

}  // namespace
