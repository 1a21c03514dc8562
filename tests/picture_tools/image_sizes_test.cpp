// Images of any size brought to 20 x 20, and the colour choices: --fit
// pad, --crop X,Y, --resize and --resize smooth, on PNGs that PIL made and
// on a real tile sheet from a Debian game (Angband's 16 x 16 tiles), also
// cut by slice --tile; --key, --dither, a tRNS chunk read by index, and an
// index past the palette's end. Every expected picture is worked out here
// from PIL's reading of the file and the rules of each option.
#include "outside_programs.h"
#include "png_fixture.h"
#include "support/play_session.h"
#include "tool_run.h"
#include "vga_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

namespace {

using namespace testing_support;
using namespace tool_testing;
using Pixel = PilImage::Pixel;

const char* const angbandTiles = "/usr/share/angband/xtra/graf/16x16.png";

Cells cellsOfRaw(const std::string& bytes) {
    Cells cells;
    for (unsigned char byte : bytes) {
        cells.push_back(byte);
    }
    return cells;
}

Cells zeboCells(const ScratchDir& dir, const std::string& input,
                const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"convert", "--quiet"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {input, dir.file("zebo-out.raw")});
    const ToolResult result = runTool(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    const Cells cells = cellsOfRaw(readFile(dir.file("zebo-out.raw")));
    std::filesystem::remove(dir.file("zebo-out.raw"));
    return cells;
}

// A colour's cell by the rules of reading by colour, the nearest colours
// kept once worked out (a tile sheet has thousands of pixels of a few
// colours).
int byColour(const Pixel& p) {
    static std::map<std::tuple<int, int, int>, int> nearest;
    if (p.alpha < 128) {
        return 0;
    }
    if (const int exact = exactIndex(p.colour); exact != 0) {
        return exact;
    }
    const auto key = std::tuple{p.colour.red, p.colour.green, p.colour.blue};
    auto found = nearest.find(key);
    if (found == nearest.end()) {
        found = nearest.emplace(key, nearestColour(Measure::oklab, p.colour).index).first;
    }
    return found->second;
}

// A window onto an image: a tile, or all of it.
struct View {
    const PilImage* image;
    int left, top, width, height;
    Pixel at(int x, int y) const { return image->at(left + x, top + y); }
};

View whole(const PilImage& image) {
    return {&image, 0, 0, image.width, image.height};
}

const Pixel transparent{{0, 0, 0}, 0};

// Pad, crop and nearest: each cell one source pixel, or nothing.
template <typename Source>
Cells placed(const View& view, Source source) {
    Cells cells;
    for (int row = 0; row < 20; ++row) {
        for (int column = 0; column < 20; ++column) {
            const auto [x, y] = source(column, row);
            const bool inside = x >= 0 && y >= 0 && x < view.width && y < view.height;
            cells.push_back(byColour(inside ? view.at(x, y) : transparent));
        }
    }
    return cells;
}

Cells padded(const View& view) {
    const int left = (20 - view.width) / 2, top = (20 - view.height) / 2;
    return placed(view, [&](int c, int r) { return std::pair{c - left, r - top}; });
}

Cells cropped(const View& view, int x0, int y0) {
    return placed(view, [&](int c, int r) { return std::pair{x0 + c, y0 + r}; });
}

Cells nearest(const View& view) {
    auto source = [](int i, int side) {
        return static_cast<int>(std::floor((i + 0.5) * side / 20.0));
    };
    return placed(view, [&](int c, int r) {
        return std::pair{source(c, view.width), source(r, view.height)};
    });
}

double toLinear(int v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int toEncoded(double l) {
    const double v = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// Each cell covers W / 20 by H / 20 source pixels; each source pixel counts
// by the part of it that the cell covers, and by its alpha, in linear
// light. The cell is transparent when the covered alpha averages below
// 128.
Cells smooth(const View& view) {
    Cells cells;
    for (int row = 0; row < 20; ++row) {
        const double y0 = row * view.height / 20.0, y1 = (row + 1) * view.height / 20.0;
        for (int column = 0; column < 20; ++column) {
            const double x0 = column * view.width / 20.0, x1 = (column + 1) * view.width / 20.0;
            double area = 0, alpha = 0, sum[3] = {0, 0, 0};
            for (int y = static_cast<int>(y0); y < y1; ++y) {
                const double dy = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
                for (int x = static_cast<int>(x0); x < x1; ++x) {
                    const double w = dy * (std::min<double>(x + 1, x1) - std::max<double>(x, x0));
                    const Pixel p = view.at(x, y);
                    area += w;
                    alpha += w * p.alpha;
                    sum[0] += w * p.alpha * toLinear(p.colour.red);
                    sum[1] += w * p.alpha * toLinear(p.colour.green);
                    sum[2] += w * p.alpha * toLinear(p.colour.blue);
                }
            }
            if (alpha / area < 128) {
                cells.push_back(0);
                continue;
            }
            cells.push_back(byColour(
                {{toEncoded(sum[0] / alpha), toEncoded(sum[1] / alpha), toEncoded(sum[2] / alpha)},
                 255}));
        }
    }
    return cells;
}

// PNGs of 16 x 16, 32 x 32 and 48 x 48 by PIL: colours of every sort, and
// alpha at 0, 127, 128 and 255.
void writePilPngs(const ScratchDir& dir) {
    const std::string code = R"(
import sys
from PIL import Image
d = sys.argv[1]
for side in (16, 32, 48):
    im = Image.new('RGBA', (side, side))
    px = []
    for y in range(side):
        for x in range(side):
            k = y * side + x
            if (x // 4 + y // 4) % 3 == 0:
                px.append((0, 0, 170, 255))
            else:
                px.append(((x * 255) // side, (y * 255) // side, (k * 37) % 256,
                           (255, 128, 127, 0, 255, 255)[k % 6]))
    im.putdata(px)
    im.save('%s/p%d.png' % (d, side))
)";
    ASSERT_TRUE(runPython(code, {dir.path().string()}));
}

TEST(ImageSizes, PngsOfOtherSizesComeTo20By20AsEachOptionSays) {
    if (pythonWithPil().empty()) {
        GTEST_SKIP() << "PIL is not installed (tools/bootstrap.sh --test)";
    }
    ScratchDir dir;
    writePilPngs(dir);
    for (int side : {16, 32, 48}) {
        SCOPED_TRACE(side);
        const std::string file = dir.file("p" + std::to_string(side) + ".png");
        const PilImage pil = readWithPil(file);
        ASSERT_EQ(pil.width, side);
        const View view = whole(pil);
        if (side <= 20) {
            EXPECT_EQ(zeboCells(dir, file, {"--fit", "pad"}), padded(view));
        }
        EXPECT_EQ(zeboCells(dir, file, {"--crop", "3,5"}), cropped(view, 3, 5));
        EXPECT_EQ(zeboCells(dir, file, {"--crop=" + std::to_string(side - 1) + ",0"}),
                  cropped(view, side - 1, 0));
        EXPECT_EQ(zeboCells(dir, file, {"--resize"}), nearest(view));
        EXPECT_EQ(zeboCells(dir, file, {"--resize", "nearest"}), nearest(view));
        EXPECT_EQ(zeboCells(dir, file, {"--resize", "smooth"}), smooth(view));
        EXPECT_EQ(zeboCells(dir, file, {"--resize=smooth"}), smooth(view));
        // Only the words nearest and smooth are its value: any other word
        // after it, a path that ends in smooth too, is the next input.
        const std::string named = dir.file("smooth");
        std::filesystem::copy_file(file, named, std::filesystem::copy_options::overwrite_existing);
        EXPECT_EQ(zeboCells(dir, named, {"--resize"}), nearest(view));
    }
}

TEST(ImageSizes, AGamesTileSheetIsCutAndFittedTileByTile) {
    if (pythonWithPil().empty() || !std::filesystem::exists(angbandTiles)) {
        GTEST_SKIP() << "PIL or Angband's tiles (angband-data) are not installed "
                        "(tools/bootstrap.sh --test)";
    }
    ScratchDir dir;
    const PilImage sheet = readWithPil(angbandTiles);
    ASSERT_EQ(sheet.width % 16, 0);
    ASSERT_EQ(sheet.height % 16, 0);
    // The whole sheet as one picture.
    EXPECT_EQ(zeboCells(dir, angbandTiles, {"--crop", "100,200"}), cropped(whole(sheet), 100, 200));
    EXPECT_EQ(zeboCells(dir, angbandTiles, {"--resize"}), nearest(whole(sheet)));
    EXPECT_EQ(zeboCells(dir, angbandTiles, {"--resize", "smooth"}), smooth(whole(sheet)));
    // Every tile, padded and enlarged.
    struct Way {
        std::vector<std::string> options;
        Cells (*expected)(const View&);
    };
    const Way ways[] = {
        {{"--fit", "pad"}, padded},
        {{"--resize"}, nearest},
        {{"--crop", "2,2"}, [](const View& v) { return cropped(v, 2, 2); }},
    };
    const int across = sheet.width / 16;
    const int tiles = across * (sheet.height / 16);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.options.front());
        std::vector<std::string> arguments = {"slice", "--quiet", "--tile",
                                              "16,16", "-o",      dir.file("cut")};
        arguments.insert(arguments.end(), way.options.begin(), way.options.end());
        arguments.push_back(angbandTiles);
        const ToolResult result = runTool(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(filesIn(dir.path() / "cut").size(), static_cast<std::size_t>(tiles));
        int wrong = 0;
        for (int n = 0; n < tiles; ++n) {
            const View tile{&sheet, (n % across) * 16, (n / across) * 16, 16, 16};
            wrong += readFile(dir.file("cut/16x16-" + std::to_string(n + 1) + ".txt")) !=
                     savedFile(way.expected(tile));
        }
        EXPECT_EQ(wrong, 0) << "of " << tiles << " tiles";
        std::filesystem::remove_all(dir.file("cut"));
    }
}

TEST(ImageSizes, SizesThatAnOptionCannotTakeFailNamingThem) {
    struct Case {
        int width, height;
        std::vector<std::string> options;
        std::string why;
    };
    const Case cases[] = {
        {21,
         20,
         {"--fit", "pad"},
         "the image is 21 x 20, larger than a picture (20 x 20), and --fit pad only adds around "
         "it; give --crop X,Y or --resize"},
        {30, 30, {"--crop", "30,0"}, "the image is 30 x 30, so a window at 30,0 starts outside it"},
        {30, 30, {"--crop", "0,30"}, "the image is 30 x 30, so a window at 0,30 starts outside it"},
        {5000,
         5000,
         {"--resize"},
         "the image is 5000 x 5000; to be brought to 20 x 20, it is held whole, and may have at "
         "most 16777216 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScratchDir dir;
        PngSpec spec = rgbaSpec(c.width, c.height, 255, 0, 0, 255);
        writePng(dir.file("in.png"), spec);
        std::vector<std::string> arguments = {"convert"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {dir.file("in.png"), dir.file("out.txt")});
        const ToolResult result = runTool(arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "zebo: " + dir.file("in.png") + ": " + c.why + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.txt")));
    }
}

// A 20 x 20 picture read by each size rule is the picture itself; the
// smooth one too, since the mean of one colour is that colour.
TEST(ImageSizes, EveryRuleLeavesA20By20PictureAsItIs) {
    ScratchDir dir;
    PngSpec spec;
    spec.colourType = PNG_COLOR_TYPE_RGB;
    Cells expected;
    for (int k = 0; k < 400; ++k) {
        const Colour c = widenedEntry(1 + (k * 13) % 247);
        spec.samples.insert(spec.samples.end(),
                            {static_cast<std::uint16_t>(c.red), static_cast<std::uint16_t>(c.green),
                             static_cast<std::uint16_t>(c.blue)});
        expected.push_back(exactIndex(c));
    }
    writePng(dir.file("in.png"), spec);
    for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{
             {}, {"--fit", "pad"}, {"--crop", "0,0"}, {"--resize"}, {"--resize", "smooth"}}) {
        SCOPED_TRACE(options.empty() ? "default" : options.back());
        EXPECT_EQ(zeboCells(dir, dir.file("in.png"), options), expected);
    }
}

// An indexed PNG on the VGA palette, 20 x 20, its pixels' indexes given.
PngSpec vgaIndexed(const Cells& indexes, int entries = 256) {
    PngSpec spec;
    spec.colourType = PNG_COLOR_TYPE_PALETTE;
    for (int i = 0; i < entries; ++i) {
        const Colour c = widenedEntry(i);
        spec.palette.push_back({static_cast<png_byte>(c.red), static_cast<png_byte>(c.green),
                                static_cast<png_byte>(c.blue)});
    }
    for (int index : indexes) {
        spec.samples.push_back(static_cast<std::uint16_t>(index));
    }
    return spec;
}

TEST(ImageColours, KeyAndTransparencyMakeEmptyCellsByIndexAndByColour) {
    ScratchDir dir;
    Cells indexes(400);
    for (int k = 0; k < 400; ++k) {
        indexes[static_cast<std::size_t>(k)] = std::vector<int>{4, 5, 6, 16, 40, 248}[k % 6];
    }
    // By index: entry 5's tRNS alpha is below 128, entry 6's not; the key
    // AA0000 is entry 4 (42, 0, 0 widened).
    PngSpec spec = vgaIndexed(indexes);
    spec.paletteAlpha = {255, 255, 255, 255, 255, 127, 128};
    writePng(dir.file("vga.png"), spec);
    Cells expected = indexes;
    std::replace(expected.begin(), expected.end(), 5, 0);
    EXPECT_EQ(zeboCells(dir, dir.file("vga.png"), {}), expected);
    std::replace(expected.begin(), expected.end(), 4, 0);
    EXPECT_EQ(zeboCells(dir, dir.file("vga.png"), {"--key", "AA0000"}), expected);
    EXPECT_EQ(zeboCells(dir, dir.file("vga.png"), {"--key=#aa0000"}), expected);
    // By colour: pixels of the key colour (here palette colour 36) are
    // empty, whatever their alpha.
    PngSpec rgb;
    rgb.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    Cells byColourExpected;
    for (int k = 0; k < 400; ++k) {
        const Colour c = k % 3 == 0 ? Colour{255, 0, 255} : widenedEntry(1 + k % 200);
        const bool keyed = c.red == 255 && c.green == 0 && c.blue == 255;
        rgb.samples.insert(
            rgb.samples.end(),
            {static_cast<std::uint16_t>(c.red), static_cast<std::uint16_t>(c.green),
             static_cast<std::uint16_t>(c.blue), static_cast<std::uint16_t>(k % 2 ? 255 : 200)});
        byColourExpected.push_back(keyed ? 0 : exactIndex(c));
    }
    writePng(dir.file("rgb.png"), rgb);
    EXPECT_EQ(zeboCells(dir, dir.file("rgb.png"), {"--key", "ff00ff"}), byColourExpected);
}

TEST(ImageColours, AnIndexPastThePalettesEndFailsNamingTheFirst) {
    struct Case {
        const char* name;
        bool vga;
    };
    for (const Case& c : {Case{"vga.png", true}, Case{"other.png", false}}) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        Cells indexes(400, 3);
        indexes[2 * 20 + 6] = 200;  // row 3, column 7: the first past the end
        indexes[9 * 20 + 1] = 16;
        PngSpec spec = vgaIndexed(indexes, 16);
        if (!c.vga) {
            spec.palette[3] = {1, 2, 3};
        }
        writePng(dir.file(c.name), spec);
        const ToolResult result = runTool({"convert", dir.file(c.name), dir.file("out.txt")});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "zebo: " + dir.file(c.name) +
                                  ": pixel (row 3, column 7) is index 200, past the end of the "
                                  "palette of 16 entries\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.txt")));
    }
}

// Floyd-Steinberg in the measure's space: each approximated cell takes the
// nearest colour to its own point plus the error it received, and hands
// on 7/16 to the right, 3/16 below left, 5/16 below, 1/16 below right;
// transparent cells and exact colours take none and hand on none.
Cells dithered(const std::vector<Pixel>& pixels, Measure measure) {
    std::vector<std::array<double, 3>> error(400, {0, 0, 0});
    Cells cells(400, 0);
    for (int row = 0; row < 20; ++row) {
        for (int column = 0; column < 20; ++column) {
            const int k = row * 20 + column;
            const Pixel& p = pixels[static_cast<std::size_t>(k)];
            if (p.alpha < 128) {
                continue;
            }
            if (const int exact = exactIndex(p.colour); exact != 0) {
                cells[static_cast<std::size_t>(k)] = exact;
                continue;
            }
            std::array<double, 3> wanted = spacePoint(measure, p.colour);
            for (int a = 0; a < 3; ++a) {
                wanted[a] += error[static_cast<std::size_t>(k)][a];
            }
            const int index = nearestToPoint(measure, wanted);
            cells[static_cast<std::size_t>(k)] = index;
            const std::array<double, 3> taken = spacePoint(measure, widenedEntry(index));
            const std::pair<int, double> shares[] = {
                {1, 7.0 / 16}, {19, 3.0 / 16}, {20, 5.0 / 16}, {21, 1.0 / 16}};
            for (const auto& [step, share] : shares) {
                const int to = k + step;
                const int toColumn = column + (step == 1 ? 1 : step - 20);
                if (to < 400 && toColumn >= 0 && toColumn < 20) {
                    for (int a = 0; a < 3; ++a) {
                        error[static_cast<std::size_t>(to)][a] += (wanted[a] - taken[a]) * share;
                    }
                }
            }
        }
    }
    return cells;
}

TEST(ImageColours, DitherSpreadsTheErrorOverTheCellsAfter) {
    ScratchDir dir;
    PngSpec spec;
    spec.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    std::vector<Pixel> pixels;
    for (int k = 0; k < 400; ++k) {
        const int x = k % 20, y = k / 20;
        Pixel p{{x * 12, y * 12, 128}, 255};
        if (k % 17 == 0) {
            p = {widenedEntry(40), 255};  // exact: kept, no error passed on
        } else if (k % 23 == 0) {
            p.alpha = 0;
        }
        pixels.push_back(p);
        spec.samples.insert(
            spec.samples.end(),
            {static_cast<std::uint16_t>(p.colour.red), static_cast<std::uint16_t>(p.colour.green),
             static_cast<std::uint16_t>(p.colour.blue), static_cast<std::uint16_t>(p.alpha)});
    }
    writePng(dir.file("ramp.png"), spec);
    for (const auto& [name, measure] :
         {std::pair{"oklab", Measure::oklab}, std::pair{"lab", Measure::lab},
          std::pair{"rgb", Measure::rgb}}) {
        SCOPED_TRACE(name);
        const Cells cells =
            zeboCells(dir, dir.file("ramp.png"), {"--dither", "--match", std::string(name)});
        EXPECT_EQ(cells, dithered(pixels, measure));
    }
    const ToolResult both =
        runTool({"convert", "--dither", "--exact", dir.file("ramp.png"), dir.file("o.txt")});
    EXPECT_EQ(both.status, 2);
}

}  // namespace
