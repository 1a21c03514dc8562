// Images that other programs made (PIL, ImageMagick, netpbm), in every
// format the tools read, indexed on the VGA palette and in true colour:
// each picture that zebo reads equals PIL's (or netpbm's) own reading of
// the file, mapped as the tools map colours: by index when the palette is
// the VGA palette, else transparent below alpha 128, an exact colour to
// its lowest index, any other to the nearest by OKLab.
#include "framed_gif.h"
#include "outside_programs.h"
#include "support/play_session.h"
#include "tool_run.h"
#include "vga_oracle.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

using namespace testing_support;
using namespace tool_testing;

#define NEED(program)                                                             \
    if ((program).empty()) {                                                      \
        GTEST_SKIP() << #program " is not installed (tools/bootstrap.sh --test)"; \
    }

// What zebo convert reads from the file, as 400 cells.
Cells zeboCells(const ScratchDir& dir, const std::string& input,
                const std::vector<std::string>& options = {}) {
    std::vector<std::string> arguments = {"convert", "--quiet"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {input, dir.file("zebo-out.raw")});
    const ToolResult result = runTool(arguments);
    EXPECT_EQ(result.status, 0) << input << ": " << result.err;
    const std::string bytes = readFile(dir.file("zebo-out.raw"));
    std::filesystem::remove(dir.file("zebo-out.raw"));
    Cells cells;
    for (unsigned char byte : bytes) {
        cells.push_back(byte);
    }
    return cells;
}

int byColour(const PilImage::Pixel& p) {
    if (p.alpha < 128) {
        return 0;
    }
    if (const int exact = exactIndex(p.colour); exact != 0) {
        return exact;
    }
    return nearestColour(Measure::oklab, p.colour).index;
}

// A 20 x 20 image as the rules read it.
Cells expectedCells(const PilImage& image) {
    EXPECT_EQ(image.width, 20);
    EXPECT_EQ(image.height, 20);
    const bool byIndex = image.indexed && isVgaPalette(image.palette);
    Cells cells;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const int index =
                image.indexed ? image.indexes[static_cast<std::size_t>(y * 20 + x)] : 0;
            cells.push_back(byIndex ? (index == image.transparentIndex ? 0 : index)
                                    : byColour(image.at(x, y)));
        }
    }
    return cells;
}

// The VGA palette as PIL takes it: 768 components, widened.
std::string vgaPaletteList() {
    std::string list = "[";
    for (int i = 0; i < 256; ++i) {
        const Colour c = widenedEntry(i);
        list += std::to_string(c.red) + "," + std::to_string(c.green) + "," +
                std::to_string(c.blue) + ",";
    }
    return list + "]";
}

// Indexes of every sort: 0 (the empty cell), the blacks 16 and 248 to 255
// (which only an index can tell apart), the greys, the hues.
constexpr const char* indexedPicture = R"(
def cell(k):
    return [0, 16, 248, 255, 15, 31, 7, 40, 130, 247][k % 10] if k % 3 else (k * 7) % 256
)";

TEST(ForeignImages, IndexedOnTheVgaPaletteReadByIndex) {
    NEED(pythonWithPil());
    ScratchDir dir;
    const std::string code = std::string("import sys\nfrom PIL import Image\n") + indexedPicture +
                             "pal = " + vgaPaletteList() + R"(
im = Image.new('P', (20, 20))
im.putpalette(pal)
im.putdata([cell(k) for k in range(400)])
d = sys.argv[1]
im.save(d + '/vga.bmp')
im.save(d + '/vga.pcx')
im.save(d + '/vga.tga')
im.save(d + '/vga-runs.tga', compression='tga_rle')
im.save(d + '/vga.gif', optimize=False)
im.save(d + '/key.gif', optimize=False, transparency=7)
im.save(d + '/vga.png', optimize=False)
)";
    ASSERT_TRUE(runPython(code, {dir.path().string()}));
    for (const char* name :
         {"vga.bmp", "vga.pcx", "vga.tga", "vga-runs.tga", "vga.gif", "key.gif", "vga.png"}) {
        SCOPED_TRACE(name);
        const PilImage pil = readWithPil(dir.file(name));
        ASSERT_TRUE(pil.indexed);
        ASSERT_TRUE(isVgaPalette(pil.palette)) << "the fixture is not on the VGA palette";
        const Cells expected = expectedCells(pil);
        EXPECT_NE(std::count(expected.begin(), expected.end(), 248), 0);
        EXPECT_EQ(zeboCells(dir, dir.file(name)), expected);
    }
}

TEST(ForeignImages, TrueColourFromPilAndImageMagickReadByColour) {
    NEED(pythonWithPil());
    ScratchDir dir;
    // Colours exact under each widening, colours off the palette, and (in
    // the files that carry it) alpha on both sides of 128.
    const std::string code = R"(
import sys
from PIL import Image
d = sys.argv[1]
def colour(k):
    fixed = [(0, 0, 0), (255, 255, 255), (0, 0, 168), (0, 0, 170), (252, 84, 84),
             (12, 200, 99), (250, 128, 3), (77, 77, 78), (130, 20, 200), (85, 85, 85)]
    return fixed[k % 10] if k % 4 else ((k * 37) % 256, (k * 91) % 256, (k * 13) % 256)
rgb = Image.new('RGB', (20, 20))
rgb.putdata([colour(k) for k in range(400)])
for ext in ('bmp', 'pcx', 'tga', 'png'):
    rgb.save(d + '/rgb.' + ext)
rgb.save(d + '/rgb-runs.tga', compression='tga_rle')
rgba = Image.new('RGBA', (20, 20))
rgba.putdata([colour(k) + ((0, 127, 128, 255)[k % 4],) for k in range(400)])
rgba.save(d + '/rgba.tga')
rgba.save(d + '/rgba.png')
)";
    ASSERT_TRUE(runPython(code, {dir.path().string()}));
    std::vector<std::string> names = {"rgb.bmp", "rgb.pcx", "rgb.tga", "rgb-runs.tga", "rgba.tga"};
    if (const std::string magick = imageMagick(); !magick.empty()) {
        // ImageMagick's own writers, from PIL's PNG; its GIF is a palette
        // of its own choosing, read by colour.
        const std::pair<const char*, const char*> targets[] = {
            {"BMP3:", "im.bmp"}, {"PCX:", "im.pcx"}, {"TGA:", "im.tga"}, {"GIF:", "im.gif"}};
        for (const auto& [format, name] : targets) {
            ASSERT_TRUE(runProgram({magick, dir.file("rgb.png"), format + dir.file(name)})) << name;
        }
        ASSERT_TRUE(runProgram({magick, dir.file("rgba.png"), "TGA:" + dir.file("ima.tga")}));
        // Run-length coded: ImageMagick's RLE8 BMP of 256 colours, and TGA.
        ASSERT_TRUE(runProgram(
            {magick, dir.file("im.gif"), "-compress", "RLE", "BMP3:" + dir.file("im-runs.bmp")}));
        ASSERT_TRUE(runProgram(
            {magick, dir.file("rgb.png"), "-compress", "RLE", "TGA:" + dir.file("im-runs.tga")}));
        names.insert(names.end(), {"im.bmp", "im.pcx", "im.tga", "im.gif", "ima.tga", "im-runs.bmp",
                                   "im-runs.tga"});
    } else {
        ADD_FAILURE() << "ImageMagick is not installed (tools/bootstrap.sh --test)";
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const PilImage pil = readWithPil(dir.file(name));
        EXPECT_EQ(zeboCells(dir, dir.file(name)), expectedCells(pil));
    }
}

// The colour of the columns that a picture's fixture has beyond the
// picture's own, read away again by --crop 0,0.
constexpr int beyondColour = 77;

// An ILBM or PBM of the picture enlarged by scale, on the VGA palette,
// with extra columns of beyondColour to its right, laid out as the IFF
// description of Deluxe Paint's formats says: BMHD, CMAP, BODY; ILBM rows
// as 8 bit planes, each a whole number of 16-bit words (padded with 0
// pixels); PBM rows as one byte a pixel, each padded to an even number of
// bytes; BODY raw, or run-length coded by ByteRun1 (n < 128: n + 1 bytes as
// they are; n > 128: the next byte 257 - n times), each row of each plane
// on its own.
std::string deluxePaint(const Cells& cells, int scale, bool chunky, bool byteRun, int extra = 0) {
    const int side = 20 * scale;
    const int width = side + extra;
    auto at = [&](int x, int y) {
        return x < side    ? cells[static_cast<std::size_t>((y / scale) * 20 + x / scale)]
               : x < width ? beyondColour
                           : 0;
    };
    auto big16 = [](std::string& out, int v) {
        out += static_cast<char>(v >> 8);
        out += static_cast<char>(v & 0xFF);
    };
    auto big32 = [&](std::string& out, std::size_t v) {
        big16(out, static_cast<int>(v >> 16));
        big16(out, static_cast<int>(v & 0xFFFF));
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        std::string out = type;
        big32(out, data.size());
        out += data;
        if (data.size() % 2) {
            out += '\0';
        }
        return out;
    };
    std::string bmhd;
    big16(bmhd, width);
    big16(bmhd, side);
    big16(bmhd, 0);
    big16(bmhd, 0);
    bmhd += static_cast<char>(8);  // planes
    bmhd += static_cast<char>(0);  // no mask
    bmhd += static_cast<char>(byteRun ? 1 : 0);
    bmhd += static_cast<char>(0);   // pad
    big16(bmhd, 0);                 // transparent colour
    bmhd += static_cast<char>(10);  // aspect
    bmhd += static_cast<char>(11);
    big16(bmhd, 320);
    big16(bmhd, 200);
    std::string cmap;
    for (int i = 0; i < 256; ++i) {
        const Colour c = widenedEntry(i);
        cmap += static_cast<char>(c.red);
        cmap += static_cast<char>(c.green);
        cmap += static_cast<char>(c.blue);
    }
    // Runs of equal bytes as repeats, the rest as literals; each row of
    // each plane is coded on its own.
    auto coded = [&](const std::string& row) {
        if (!byteRun) {
            return row;
        }
        std::string out;
        for (std::size_t i = 0; i < row.size();) {
            std::size_t run = 1;
            while (i + run < row.size() && row[i + run] == row[i] && run < 128) {
                ++run;
            }
            out += static_cast<char>(run >= 2 ? 257 - run : 0);
            out += row[i];
            i += run >= 2 ? run : 1;
        }
        return out;
    };
    std::string body;
    const int rowBytes = (width + 15) / 16 * 2;
    for (int y = 0; y < side; ++y) {
        if (chunky) {
            std::string row;
            for (int x = 0; x < width + width % 2; ++x) {
                row += static_cast<char>(at(x, y));
            }
            body += coded(row);
            continue;
        }
        for (int plane = 0; plane < 8; ++plane) {
            std::string row;
            for (int byte = 0; byte < rowBytes; ++byte) {
                int bits = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    bits |= ((at(byte * 8 + bit, y) >> plane) & 1) << (7 - bit);
                }
                row += static_cast<char>(bits);
            }
            body += coded(row);
        }
    }
    const std::string form = std::string(chunky ? "PBM " : "ILBM") + chunk("BMHD", bmhd) +
                             chunk("CMAP", cmap) + chunk("BODY", body);
    std::string file = "FORM";
    big32(file, form.size());
    return file + form;
}

TEST(ForeignImages, IlbmAndPbmOnTheVgaPaletteReadByIndex) {
    Cells cells(400);
    for (int k = 0; k < 400; ++k) {
        cells[static_cast<std::size_t>(k)] =
            k % 3 ? std::vector<int>{0, 16, 248, 255, 15, 40}[k % 6] : (k * 7) % 256;
    }
    // Widths of whole 16-pixel words (80) and not (20, 21, 40), odd ones
    // with a padding byte at the end of each PBM row.
    struct Case {
        const char* name;
        int scale;
        bool chunky, byteRun;
        int extra;  // columns beyond the picture
    };
    const Case cases[] = {
        {"planar.iff", 1, false, false, 0},       {"planar-runs.iff", 1, false, true, 0},
        {"planar-x2.iff", 2, false, true, 0},     {"planar-21.iff", 1, false, true, 1},
        {"chunky.lbm", 4, true, false, 0},        {"chunky-runs.lbm", 4, true, true, 0},
        {"chunky-20.lbm", 1, true, false, 0},     {"chunky-20-runs.lbm", 1, true, true, 0},
        {"chunky-21.lbm", 1, true, false, 1},     {"chunky-21-runs.lbm", 1, true, true, 1},
        {"chunky-x2-runs.lbm", 2, true, true, 0}, {"chunky-23-runs.lbm", 1, true, true, 3},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.file(c.name), deluxePaint(cells, c.scale, c.chunky, c.byteRun, c.extra));
        const std::vector<std::string> crop = {"--crop", "0,0"};
        EXPECT_EQ(zeboCells(dir, dir.file(c.name), c.extra > 0 ? crop : std::vector<std::string>{}),
                  cells);
    }
}

// A PAM or PPM (netpbm's own output) as colours: the header's words, then
// the samples.
PilImage readNetpbm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic;
    PilImage image;
    int depth = 3, maxValue = 255;
    if (magic == "P6") {
        in >> image.width >> image.height >> maxValue;
    } else {
        for (std::string word; in >> word && word != "ENDHDR";) {
            if (word == "WIDTH") {
                in >> image.width;
            } else if (word == "HEIGHT") {
                in >> image.height;
            } else if (word == "DEPTH") {
                in >> depth;
            } else if (word == "MAXVAL") {
                in >> maxValue;
            } else if (word == "TUPLTYPE") {
                in >> word;
            }
        }
    }
    EXPECT_EQ(maxValue, 255);
    in.get();
    for (int i = 0; i < image.width * image.height; ++i) {
        unsigned char sample[4] = {0, 0, 0, 255};
        in.read(reinterpret_cast<char*>(sample), depth);
        image.pixels.push_back({{sample[0], sample[1], sample[2]}, depth == 4 ? sample[3] : 255});
    }
    EXPECT_TRUE(static_cast<bool>(in)) << path;
    return image;
}

TEST(ForeignImages, IlbmAndQoiFromNetpbmReadAsNetpbmReadsThem) {
    const std::string toIlbm = netpbm("ppmtoilbm");
    const std::string fromIlbm = netpbm("ilbmtoppm");
    const std::string toQoi = netpbm("pamtoqoi");
    const std::string fromQoi = netpbm("qoitopam");
    NEED(toIlbm);
    NEED(toQoi);
    ScratchDir dir;
    // A PPM and a PAM with alpha, written here by their published layout.
    std::string ppm = "P6\n20 20\n255\n";
    std::string pam = "P7\nWIDTH 20\nHEIGHT 20\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int k = 0; k < 400; ++k) {
        const Colour c = k % 5 ? widenedEntry((k * 11) % 248)
                               : Colour{(k * 37) % 256, (k * 91) % 256, (k * 13) % 256};
        for (int v : {c.red, c.green, c.blue}) {
            ppm += static_cast<char>(v);
            pam += static_cast<char>(v);
        }
        pam += static_cast<char>(std::vector<int>{255, 128, 127, 0}[k % 4]);
    }
    writeFile(dir.file("in.ppm"), ppm);
    writeFile(dir.file("in.pam"), pam);
    struct Case {
        std::vector<std::string> make;
        std::string file;
        std::vector<std::string> read;
    };
    const std::vector<Case> cases = {
        {{toIlbm, "-24force", dir.file("in.ppm")}, "deep.iff", {fromIlbm}},
        {{toIlbm, "-maxplanes", "8", dir.file("in.ppm")}, "mapped.iff", {fromIlbm}},
        {{toIlbm, "-maxplanes", "8", "-compress", dir.file("in.ppm")}, "runs.iff", {fromIlbm}},
        {{toQoi, dir.file("in.ppm")}, "rgb.qoi", {fromQoi}},
        {{toQoi, dir.file("in.pam")}, "rgba.qoi", {fromQoi}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(runProgram(c.make, dir.file(c.file)));
        std::vector<std::string> read = c.read;
        read.push_back(dir.file(c.file));
        ASSERT_TRUE(runProgram(read, dir.file(c.file + ".pnm")));
        const PilImage reading = readNetpbm(dir.file(c.file + ".pnm"));
        EXPECT_EQ(zeboCells(dir, dir.file(c.file)), expectedCells(reading));
    }
}

// netpbm's ilbmtoppm, a reader of its own, reads the 20-pixel PBMs laid
// out as above as the picture too: the layout is the format's. (Of odd
// widths readers disagree: ilbmtoppm takes rows without the padding byte.)
TEST(ForeignImages, PbmsTwentyPixelsWideReadAsNetpbmReadsThem) {
    const std::string fromIlbm = netpbm("ilbmtoppm");
    NEED(fromIlbm);
    Cells cells(400);
    for (int k = 0; k < 400; ++k) {
        cells[static_cast<std::size_t>(k)] = (k * 37 + k / 20) % 256;
    }
    ScratchDir dir;
    for (const bool byteRun : {false, true}) {
        SCOPED_TRACE(byteRun ? "ByteRun1" : "raw");
        writeFile(dir.file("p.lbm"), deluxePaint(cells, 1, true, byteRun));
        ASSERT_TRUE(runProgram({fromIlbm, dir.file("p.lbm")}, dir.file("p.ppm")));
        const PilImage reading = readNetpbm(dir.file("p.ppm"));
        ASSERT_EQ(reading.width, 20);
        ASSERT_EQ(reading.height, 20);
        for (int k = 0; k < 400; ++k) {
            const Colour got = reading.pixels[static_cast<std::size_t>(k)].colour;
            const Colour want = widenedEntry(cells[static_cast<std::size_t>(k)]);
            ASSERT_TRUE(got.red == want.red && got.green == want.green && got.blue == want.blue)
                << "pixel " << k;
        }
        EXPECT_EQ(zeboCells(dir, dir.file("p.lbm")), cells);
    }
}

// The first frame stands where it is on its logical screen, which grows to
// hold a frame that reaches past it; the rest of the screen is colour 0.
// PIL reads the same: the screen filled with the transparent index, else
// with index 0 (colour 0 by index on the VGA palette). Only a GIF read by
// colour without a transparent index differs: PIL shows entry 0's colour
// there, which the file never gives that part; zebo has colour 0.
TEST(ForeignImages, GifFirstFrameStandsOnItsLogicalScreen) {
    NEED(pythonWithPil());
    const FramedGif cases[] = {
        {"vga.gif", 20, 20, 5, 5, 10, 10, true, -1},
        {"vga-key.gif", 20, 20, 5, 5, 10, 10, true, 7},
        {"own-key.gif", 20, 20, 2, 9, 12, 8, false, 3},
        {"own.gif", 20, 20, 2, 9, 12, 8, false, -1},
        {"grown.gif", 20, 10, 0, 0, 20, 20, true, -1},
        {"grown-offset.gif", 15, 15, 10, 10, 10, 10, false, 40},
        {"no-screen.gif", 0, 0, 0, 0, 20, 20, false, -1},
    };
    ScratchDir dir;
    for (const FramedGif& c : cases) {
        SCOPED_TRACE(c.name);
        writeFramedGif(dir.file(c.name), c);
        const PilImage pil = readWithPil(dir.file(c.name));
        Cells expected = expectedCells(pil);
        if (!c.vga && c.transparent < 0) {
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 20; ++x) {
                    const bool inside =
                        x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height;
                    if (!inside) {
                        expected[static_cast<std::size_t>(y * 20 + x)] = 0;
                    }
                }
            }
        }
        EXPECT_EQ(zeboCells(dir, dir.file(c.name)), expected);
    }
}

}  // namespace
