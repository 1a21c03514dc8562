// PNGs of every kind into pictures: exact colours to their index, others to
// the nearest palette colour by each measure (worked out in the test),
// transparency, enlarged exports, and the sizes that are refused.
#include "png_fixture.h"
#include "support/play_session.h"
#include "tool_run.h"
#include "vga_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

namespace {

using namespace testing_support;
using namespace tool_testing;

// Feeds the tool PNGs of many colour types, depths and sizes and checks the cells, messages and
// exit status it gives. Most tests build a list of pixels or samples, write it as a PNG, convert
// it and compare each cell with an index worked out from the same list. expectedIndex holds the
// mapping rule in one place: transparency first, then exact colours, then the nearest one.
// convertedCells runs the conversion by way of a raw file, whose bytes are the cells. The later
// tests cover ties, enlarged pictures and input that the tool must refuse.
struct Pixel {
    Colour colour;
    // Opaque unless given, so a pixel written as a colour alone takes part in the matching.
    int alpha = 255;
};

// The picture that a PNG gave, read back through its raw bytes.
Cells convertedCells(const ScratchDir& dir, const std::string& png,
                     const std::vector<std::string>& options = {}) {
    std::vector<std::string> arguments = {"convert"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    // The options go between the command and the two paths.
    arguments.insert(arguments.end(), {png, dir.file("out.raw")});
    const ToolResult result = runTool(arguments);
    // An expectation, because gtest's ASSERT macros need a function that returns void.
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string bytes = readFile(dir.file("out.raw"));
    // Tests call this again with the same directory; without the removal, a run that wrote nothing
    // could pass on the earlier bytes.
    std::filesystem::remove(dir.file("out.raw"));
    Cells cells;
    // unsigned char keeps values above 127 positive; as a signed char, 200 would become -56.
    for (unsigned char byte : bytes) {
        cells.push_back(byte);
    }
    return cells;
}

// What a pixel must become: transparent is 0, an exact palette colour its
// lowest index, any other colour the nearest.
int expectedIndex(const Pixel& pixel, Measure measure = Measure::oklab) {
    // The limit lies between 127, which gives 0, and 128, which is matched by its colour as if
    // opaque.
    if (pixel.alpha < 128) {
        return 0;
    }
    // 0 can mean "no exact entry" because an exact colour never gets index 0: opaque black is 16.
    if (const int exact = exactIndex(pixel.colour); exact != 0) {
        return exact;
    }
    return nearestColour(measure, pixel.colour).index;
}

// 20 x 20 pixels from a list, repeated over the cells.
std::vector<Pixel> cellPixels(const std::vector<Pixel>& palette) {
    std::vector<Pixel> pixels(400);
    for (int k = 0; k < 400; ++k) {
        // The list must not be empty, or this divides by zero. With the 15 mixed pixels, cell 15
        // starts the list again.
        pixels[k] = palette[k % palette.size()];
    }
    return pixels;
}

// Colours of every sort: exact entries under each widening (white is 15,
// not its twin 31; opaque black is 16, not 0), colours off the palette,
// and alpha on both sides of 128.
std::vector<Pixel> mixedPixels() {
    const Colour white = widenedEntry(15);
    // The last two rows hold one colour at alpha 0, 127 and 128, of which the first two must give
    // 0 and the third its nearest index, and white at alpha 200, which still gives 15.
    return {{{0, 0, 0}},          {white},
            {{0, 0, 168}},       // entry 1 as v << 2
            {{0, 0, 170}},       // entry 1 widened
            {widenedEntry(40)},  // full red
            {widenedEntry(130)},  {widenedEntry(247)},
            {{12, 200, 99}},      {{250, 128, 3}},
            {{77, 77, 78}},       {{254, 255, 255}},  // as near 15 as its twin 31: the lower wins
            {{200, 10, 10}, 0},   {{200, 10, 10}, 127},
            {{200, 10, 10}, 128}, {white, 200}};
}

enum class Kind {
    rgb8,
    rgb16,
    rgba8,
    rgba16,
    rgbInterlaced,
    // The palette kinds number their colours by first appearance, so an index in the file says
    // nothing about the index expected in the picture.
    paletteOther,
    paletteInterlaced,
    paletteAlpha
};

// The pixels as a PNG of the kind; those it cannot carry (alpha) are left
// out of the list by the caller.
PngSpec specOf(Kind kind, const std::vector<Pixel>& pixels) {
    PngSpec spec;
    const bool sixteen = kind == Kind::rgb16 || kind == Kind::rgba16;
    const bool alpha = kind == Kind::rgba8 || kind == Kind::rgba16;
    spec.bitDepth = sixteen ? 16 : 8;
    spec.colourType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    spec.interlaced = kind == Kind::rgbInterlaced || kind == Kind::paletteInterlaced;
    // The palette kinds return from inside this branch with depth 8; the code after it handles the
    // true-colour kinds.
    if (kind == Kind::paletteOther || kind == Kind::paletteInterlaced ||
        kind == Kind::paletteAlpha) {
        spec.colourType = PNG_COLOR_TYPE_PALETTE;
        for (const Pixel& p : pixels) {
            int index = 0;
            // Looks for an entry with this pixel's colour, and for paletteAlpha with its alpha
            // too: (200, 10, 10) at alpha 0, 127 and 128 needs three entries. The size test comes
            // first so that no entry past the end is read.
            while (index < static_cast<int>(spec.palette.size()) &&
                   !(spec.palette[index].red == p.colour.red &&
                     spec.palette[index].green == p.colour.green &&
                     spec.palette[index].blue == p.colour.blue &&
                     (kind != Kind::paletteAlpha || spec.paletteAlpha[index] == p.alpha))) {
                ++index;
            }
            // Not found, so the pixel becomes a new entry. Colour and alpha are added together,
            // which keeps paletteAlpha[index] valid in the search. An 8-bit index allows 256
            // different entries at most.
            if (index == static_cast<int>(spec.palette.size())) {
                spec.palette.push_back({static_cast<png_byte>(p.colour.red),
                                        static_cast<png_byte>(p.colour.green),
                                        static_cast<png_byte>(p.colour.blue)});
                if (kind == Kind::paletteAlpha) {
                    spec.paletteAlpha.push_back(static_cast<png_byte>(p.alpha));
                }
            }
            spec.samples.push_back(static_cast<std::uint16_t>(index));
        }
        return spec;
    }
    // 16-bit samples near 257 times the 8-bit value round back to it.
    auto sample = [&](int value) {
        // 200 becomes 200 * 257 + 100 = 51500, and 51500 / 257 rounds to 200, while the high byte
        // alone would give 201. 255 gets nothing added, as 65535 is already the top of 16 bits.
        return static_cast<std::uint16_t>(sixteen ? value * 257 + (value < 255 ? 100 : 0) : value);
    };
    for (const Pixel& p : pixels) {
        spec.samples.insert(spec.samples.end(),
                            {sample(p.colour.red), sample(p.colour.green), sample(p.colour.blue)});
        // Alpha follows the three colours, in the order PNG stores them.
        if (alpha) {
            spec.samples.push_back(sample(p.alpha));
        }
    }
    return spec;
}

TEST(PngInput, EveryKindOfPngMapsEachColourToItsIndex) {
    const std::vector<Pixel> all = mixedPixels();
    std::vector<Pixel> opaque;
    for (const Pixel& p : all) {
        // The kinds without an alpha channel get the fully opaque pixels alone; the others would
        // lose the alpha on which their expected index depends.
        if (p.alpha == 255) {
            opaque.push_back(p);
        }
    }
    struct Case {
        const char* name;
        Kind kind;
        bool withAlpha;
    };
    const Case cases[] = {
        {"RGB 8", Kind::rgb8, false},
        {"RGB 16", Kind::rgb16, false},
        {"RGBA 8", Kind::rgba8, true},
        {"RGBA 16", Kind::rgba16, true},
        {"RGB interlaced", Kind::rgbInterlaced, false},
        {"palette of other colours", Kind::paletteOther, false},
        {"palette interlaced", Kind::paletteInterlaced, false},
        {"palette with tRNS", Kind::paletteAlpha, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::vector<Pixel> pixels = cellPixels(c.withAlpha ? all : opaque);
        writePng(dir.file("in.png"), specOf(c.kind, pixels));
        const Cells cells = convertedCells(dir, dir.file("in.png"));
        // Asserted because the loop below indexes 400 cells.
        ASSERT_EQ(cells.size(), 400u);
        for (int k = 0; k < 400; ++k) {
            EXPECT_EQ(cells[k], expectedIndex(pixels[k])) << "cell " << k;
        }
    }
}

TEST(PngInput, GreyPngsOfEveryDepthMapByTheirGrey) {
    // Grey g is the colour (g, g, g): 0 is black (16), the top value white
    // (15), 170 of 8 bits the grey entry 7; the rest are approximated.
    for (const bool interlaced : {false, true})
        for (const int depth : {1, 2, 4, 8, 16}) {
            SCOPED_TRACE(std::to_string(depth) + (interlaced ? " bits, interlaced" : " bits"));
            ScratchDir dir;
            PngSpec spec;
            spec.colourType = PNG_COLOR_TYPE_GRAY;
            spec.bitDepth = depth;
            spec.interlaced = interlaced;
            // 1, 3, 15, 255 or 65535, by depth.
            const int top = (1 << depth) - 1;
            std::vector<Pixel> pixels(400);
            for (int k = 0; k < 400; ++k) {
                // At 8 bits every fifth cell is set to 170, to be sure that an exact grey entry
                // occurs. 37 is odd, so up to 4 bits the other rule goes through all values of the
                // depth: at 4 bits 0, 5, 10, 15, 4 and so on.
                const int sample = depth == 8 && k % 5 == 4 ? 170 : (k * 37) % (top + 1);
                spec.samples.push_back(static_cast<std::uint16_t>(sample));
                // Widened to 8 bits by repeating the bits; 16 bits scaled down.
                const int grey = depth == 16 ? static_cast<int>(std::lround(sample / 257.0))
                                             : sample * 255 / top;
                // top divides 255 at depths 1, 2, 4 and 8, so the widened grey is exact: sample 2
                // of 2 bits gives 170, sample 5 of 4 bits gives 85.
                pixels[k] = {{grey, grey, grey}};
            }
            writePng(dir.file("grey.png"), spec);
            const Cells cells = convertedCells(dir, dir.file("grey.png"));
            for (int k = 0; k < 400; ++k) {
                EXPECT_EQ(cells[k], expectedIndex(pixels[k])) << "cell " << k;
            }
        }
}

TEST(PngInput, GreyWithAlphaTakesBothChannels) {
    ScratchDir dir;
    PngSpec spec;
    spec.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    // White, black and a middle grey, all opaque, then white at alpha 100, which is below 128 and
    // must give 0 in spite of its colour.
    const std::vector<std::pair<int, int>> greys = {{255, 255}, {0, 255}, {90, 255}, {255, 100}};
    for (int k = 0; k < 400; ++k) {
        const auto [grey, alpha] = greys[k % greys.size()];
        spec.samples.insert(spec.samples.end(),
                            {static_cast<std::uint16_t>(grey), static_cast<std::uint16_t>(alpha)});
    }
    writePng(dir.file("ga.png"), spec);
    const Cells cells = convertedCells(dir, dir.file("ga.png"));
    // In the order of greys, so k % 4 finds the entry for a cell.
    const int expected[] = {15, 16, expectedIndex({{90, 90, 90}}), 0};
    for (int k = 0; k < 400; ++k) {
        EXPECT_EQ(cells[k], expected[k % 4]) << "cell " << k;
    }
}

TEST(PngInput, OffPaletteColoursGoToTheNearestByEachMeasure) {
    // Colours spread over the cube; those that lie almost exactly between
    // two palette colours are left out, since the last bits of a distance
    // may then decide.
    std::vector<Colour> colours;
    for (int i = 0; colours.size() < 400; ++i) {
        const Colour c{(i * 97 + 13) % 256, (i * 61 + 101) % 256, (i * 181 + 7) % 256};
        // Exact colours are not approximated and would spoil the count of 400 expected in the
        // message.
        if (exactIndex(c) != 0) {
            continue;
        }
        bool clear = true;
        // The gap to the runner-up must be clear in all three measures, since the same list of
        // colours is then used for each of them.
        for (Measure m : {Measure::oklab, Measure::lab, Measure::rgb}) {
            const Nearest n = nearestColour(m, c);
            clear = clear && n.runnerUp - n.distance > 1e-9;
        }
        if (clear) {
            colours.push_back(c);
        }
    }
    PngSpec spec;
    for (const Colour& c : colours) {
        spec.samples.insert(spec.samples.end(),
                            {static_cast<std::uint16_t>(c.red), static_cast<std::uint16_t>(c.green),
                             static_cast<std::uint16_t>(c.blue)});
    }
    const std::pair<const char*, Measure> measures[] = {
        {"oklab", Measure::oklab}, {"lab", Measure::lab}, {"rgb", Measure::rgb}};
    for (const auto& [name, measure] : measures) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        writePng(dir.file("c.png"), spec);
        const ToolResult result =
            runTool({"convert", "--match", name, dir.file("c.png"), dir.file("c.raw")});
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string cells = readFile(dir.file("c.raw"));
        double largest = 0.0;
        for (int k = 0; k < 400; ++k) {
            const Nearest n = nearestColour(measure, colours[k]);
            // The cast undoes the sign of char, so that indices above 127 compare correctly.
            EXPECT_EQ(static_cast<std::uint8_t>(cells[k]), n.index) << "cell " << k;
            // The largest distance is gathered along the way, as the tool's message must report
            // it.
            largest = std::max(largest, n.distance);
        }
        // zebo: NAME: approximated 400 of 400 pixels by M distance, the largest D
        const std::string start = "zebo: " + dir.file("c.png") +
                                  ": approximated 400 of 400 pixels by " + name +
                                  " distance, the largest ";
        // Asserted before the number is read: with a shorter message, substr below would throw.
        ASSERT_EQ(result.err.substr(0, start.size()), start);
        // The printed distance is rounded, so it may differ from the computed one by a thousandth
        // of its value.
        EXPECT_NEAR(std::stod(result.err.substr(start.size())), largest, largest * 1e-3);
    }
}

TEST(PngInput, ATieBetweenTwoDifferentColoursGoesToTheLowerIndex) {
    // In sRGB the squared distances are whole numbers, so a tie is exact:
    // colours whose two nearest palette colours differ and lie at the same
    // distance, found by integer arithmetic here.
    auto squared = [](Colour a, Colour b) {
        // Differences are squared as whole numbers, so equal distances compare equal without
        // rounding error.
        const int r = a.red - b.red, g = a.green - b.green, bl = a.blue - b.blue;
        return r * r + g * g + bl * bl;
    };
    std::vector<Colour> colours;
    std::vector<int> expected;
    // i is a colour packed into 24 bits, and the step of 7919 spreads the tries over the whole
    // cube. The upper bound ends the search even when too few ties are found, which the assertion
    // after the loop reports.
    for (int i = 0; colours.size() < 20 && i < 1 << 24; i += 7919) {
        const Colour c{(i >> 16) & 255, (i >> 8) & 255, i & 255};
        // A best of 0 means none yet. The starting distance is above the largest possible, 3 * 255
        // * 255 = 195075, so index 1 always replaces it.
        int best = 0, bestDistance = 1 << 30;
        bool tie = false;
        // 0 and 248 to 255 are left out: they are black like 16, the index an opaque black gets.
        for (int index = 1; index <= 247; ++index) {
            const Colour entry = widenedEntry(index);
            const int d = squared(c, entry);
            const Colour held = widenedEntry(best == 0 ? 1 : best);
            // Strictly less, so that among equal distances the lower index stays.
            if (d < bestDistance) {
                best = index;
                bestDistance = d;
                // A tie found at a greater distance no longer matters.
                tie = false;
            } else if (d == bestDistance && (entry.red != held.red || entry.green != held.green ||
                                             entry.blue != held.blue)) {
                // Twins such as 15 and 31 have the same colour and are passed over; this marks a
                // tie between two colours that really differ.
                tie = true;
            }
        }
        // A distance of 0 is an exact colour, for which no choice by nearness is made.
        if (tie && bestDistance > 0) {
            colours.push_back(c);
            expected.push_back(best);
        }
    }
    ASSERT_EQ(colours.size(), 20u);
    PngSpec spec;
    for (int k = 0; k < 400; ++k) {
        const Colour& c = colours[static_cast<std::size_t>(k) % colours.size()];
        spec.samples.insert(spec.samples.end(),
                            {static_cast<std::uint16_t>(c.red), static_cast<std::uint16_t>(c.green),
                             static_cast<std::uint16_t>(c.blue)});
    }
    ScratchDir dir;
    writePng(dir.file("t.png"), spec);
    // rgb is the measure whose ties were computed above; under another one these colours need not
    // be ties.
    const ToolResult result =
        runTool({"convert", "--match", "rgb", dir.file("t.png"), dir.file("t.raw")});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string cells = readFile(dir.file("t.raw"));
    ASSERT_EQ(cells.size(), 400u);
    for (int k = 0; k < 400; ++k) {
        EXPECT_EQ(static_cast<std::uint8_t>(cells[static_cast<std::size_t>(k)]),
                  expected[static_cast<std::size_t>(k) % expected.size()])
            << "cell " << k;
    }
}

TEST(PngInput, EnlargedExportReadsBackAsItsPicture) {
    ScratchDir dir;
    Cells cells(400);
    for (int k = 0; k < 400; ++k) {
        // 13 and 248 share no factor, so all values from 0 to 247 occur, among them 0 and entries
        // with a twin.
        cells[k] = (k * 13) % 248;
    }
    writeFile(dir.file("p.txt"), savedFile(cells));
    // 64 is the largest block size accepted and gives an image of 1280 x 1280.
    for (const char* scale : {"2", "3", "64"}) {
        SCOPED_TRACE(scale);
        ASSERT_EQ(
            runTool({"convert", "--scale", scale, dir.file("p.txt"), dir.file("big.png")}).status,
            0);
        EXPECT_EQ(convertedCells(dir, dir.file("big.png")), cells);
    }
    // The same by colour: a true-colour copy of an enlarged export.
    PngSpec spec;
    // 60 is 3 x 20, so each cell becomes a block of 3 x 3 pixels.
    spec.width = spec.height = 60;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            // The last pixel, x 59 and y 59, falls in cell 19 * 20 + 19 = 399.
            const Colour c = widenedEntry(cells[(y / 3) * 20 + x / 3]);
            spec.samples.insert(spec.samples.end(), {static_cast<std::uint16_t>(c.red),
                                                     static_cast<std::uint16_t>(c.green),
                                                     static_cast<std::uint16_t>(c.blue)});
        }
    }
    writePng(dir.file("true.png"), spec);
    Cells expected = cells;
    for (int& cell : expected) {
        // True colour loses the index, so entries of the same colour come back as the lowest of
        // them: a cell of 31 becomes 15.
        cell = cell == 0 ? 16 : exactIndex(widenedEntry(cell));  // opaque black is 16
    }
    EXPECT_EQ(convertedCells(dir, dir.file("true.png")), expected);
}

TEST(PngInput, WrongSizesFailNamingTheSizeAndWriteNothing) {
    struct Case {
        int width, height;
        std::string why;
    };
    const std::string rule =
        "; a picture is 20 x 20, or 20N x 20N made of N x N blocks (N up to 64)";
    // 21 is no multiple of 20, the next two are not square, and 1300 is 20 x 65, one above the
    // largest N. 40 x 40 is an accepted size and fails by its pixels instead.
    const Case cases[] = {
        {21, 21, "the image is 21 x 21" + rule},
        {20, 40, "the image is 20 x 40" + rule},
        {40, 20, "the image is 40 x 20" + rule},
        {1300, 1300, "the image is 1300 x 1300" + rule},
        {40, 40,
         "the image is 40 x 40 but not made of 2 x 2 blocks of one colour (the block of row 1, "
         "column 1 is not)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScratchDir dir;
        PngSpec spec = rgbaSpec(c.width, c.height, 255, 0, 0, 255);
        // With four samples a pixel, sample 4 is the red of the second pixel in the top row. In
        // the 40 x 40 image that lies in the first 2 x 2 block, the one the message names; the
        // other sizes are refused for their size.
        spec.samples[4] = 0;  // the top left pixel differs from the rest of its block
        writePng(dir.file("in.png"), spec);
        const ToolResult result = runTool({"convert", dir.file("in.png"), dir.file("out.txt")});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "zebo: " + dir.file("in.png") + ": " + c.why + "\n");
        // Counting the files also catches a temporary file left behind, not just out.txt.
        EXPECT_EQ(filesIn(dir.path()).size(), 1u) << "only the input";
    }
}

TEST(PngInput, ExactRefusesAnApproximationButTakesExactColours) {
    ScratchDir dir;
    writePng(dir.file("exact.png"), rgbaSpec(20, 20, 0, 0, 170, 255));
    // (0, 0, 170) is entry 1 widened, so --exact accepts it and all 400 cells are 1.
    EXPECT_EQ(convertedCells(dir, dir.file("exact.png"), {"--exact"}), Cells(400, 1));
    PngSpec off = rgbaSpec(20, 20, 0, 0, 170, 255);
    // Pixel 21 is the second of the second row, counted from 1 as the message does; the sample
    // changed is its red.
    off.samples[4 * 21] = 12;  // row 2, column 2: (12, 0, 170)
    writePng(dir.file("off.png"), off);
    const ToolResult result =
        runTool({"convert", "--exact", dir.file("off.png"), dir.file("off.txt")});
    EXPECT_EQ(result.status, 1);
    // No --match is given, so the message must use oklab, the default measure.
    const Nearest n = nearestColour(Measure::oklab, {12, 0, 170});
    char distance[32];
    // Four significant digits, as the tool prints the distance; the message is compared character
    // by character.
    std::snprintf(distance, sizeof distance, "%.4g", n.distance);
    EXPECT_EQ(result.err, "zebo: " + dir.file("off.png") +
                              ": pixel (row 2, column 2) is #0c00aa, which no colour of the "
                              "palette is (--exact); the nearest is colour " +
                              std::to_string(n.index) + " at oklab distance " + distance + "\n");
    // A refused conversion must leave no output file.
    EXPECT_FALSE(std::filesystem::exists(dir.file("off.txt")));
}

}  // namespace
