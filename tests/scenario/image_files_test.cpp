// ABRIR and SALVAR of names that end in an image format's extension,
// through whole play-host sessions: an image opens as the picture the
// picture tools read from it, a save writes that format with the VGA
// palette (read back here by libpng, giflib, or the format's published
// layout), keeps the enlargement and transparency of the image it replaces,
// and is as whole as any save. Fixtures are made here, by libpng or by
// hand from the formats' layouts.
#include "picture_tools/png_fixture.h"
#include "picture_tools/tool_run.h"
#include "picture_tools/vga_oracle.h"
#include "support/play_session.h"

#include <gif_lib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace testing_support;
using namespace tool_testing;
namespace fs = std::filesystem;

// A picture that holds every colour from 0 to 255 somewhere.
Cells everyColour() {
    Cells cells(400);
    for (int k = 0; k < 400; ++k) {
        cells[k] = (k * 7 + 3) % 256;
    }
    return cells;
}

// What the preview shows of each cell: pixel (c + 2, r + 23) is cell
// (r, c). The cursor's cell (1, 1 after an open) shows the current colour
// instead, 15 at the start.
Cells previewCells(const Screen& s) {
    Cells cells(400, -1);
    if (s.size() != 64000) {
        return cells;
    }
    for (int k = 0; k < 400; ++k) {
        cells[k] = pixel(s, k % 20 + 1 + 2, k / 20 + 1 + 23);
    }
    return cells;
}

// The cells the screen shows after an open of cells, with the cursor on
// (1, 1) in colour 15: the preview and the enlarged grid alike.
void expectShown(const Screen& s, Cells cells) {
    ASSERT_EQ(s.size(), 64000u);
    cells[0] = 15;
    EXPECT_EQ(previewCells(s), cells);
    for (int k = 1; k < 400; ++k) {
        ASSERT_TRUE(
            cellFilled(s, k / 20 + 1 + 2, k % 20 + 1 + 9, static_cast<std::uint8_t>(cells[k])))
            << "grid cell " << k / 20 + 1 << "," << k % 20 + 1;
    }
}

// The picture as the tools read the same file: `zebo convert` to raw.
Cells toolsRead(const std::string& image, const ScratchDir& dir) {
    const ToolResult result = runTool({"convert", "--to", "raw", image, dir.file("tools.raw")});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string raw = readFile(dir.file("tools.raw"));
    Cells cells;
    for (unsigned char byte : raw) {
        cells.push_back(byte);
    }
    return cells;
}

// An 8-bit indexed PNG of the cells, with the VGA palette widened as
// (v << 2) | (v >> 4), enlarged by scale; with a tRNS entry for index 0.
PngSpec indexedSpec(const Cells& cells, int scale = 1, bool transparentZero = false) {
    PngSpec spec;
    spec.width = spec.height = 20 * scale;
    spec.colourType = PNG_COLOR_TYPE_PALETTE;
    for (int i = 0; i < 256; ++i) {
        const Colour c = widenedEntry(i);
        spec.palette.push_back({static_cast<png_byte>(c.red), static_cast<png_byte>(c.green),
                                static_cast<png_byte>(c.blue)});
    }
    if (transparentZero) {
        spec.paletteAlpha = {0};
    }
    for (int y = 0; y < spec.height; ++y) {
        for (int x = 0; x < spec.width; ++x) {
            spec.samples.push_back(static_cast<std::uint16_t>(cells[(y / scale) * 20 + x / scale]));
        }
    }
    return spec;
}

// --- Opening -----------------------------------------------------------------

TEST(ImageFiles, AnIndexedPngOfTheVgaPaletteOpensByIndex) {
    ScratchDir dir;
    const std::string image = dir.file("sprite.png");
    writePng(image, indexedSpec(everyColour()));
    const PlayResult run = play(openKeys(image), dir);
    EXPECT_EQ(run.status, 3) << run.out;
    expectShown(run.screen, everyColour());
    EXPECT_EQ(toolsRead(image, dir), everyColour());
    EXPECT_EQ(run.err, "") << "nothing to say of an image read by index";
}

TEST(ImageFiles, AnRgbPngOpensByColourAsTheToolsReadItAndSaysWhatItApproximated) {
    ScratchDir dir;
    // Every cell a palette colour exactly but one, which is approximated.
    PngSpec spec;
    Cells exact(400);
    for (int k = 0; k < 400; ++k) {
        const int index = 1 + k % 247;
        const Colour c = widenedEntry(index);
        spec.samples.insert(spec.samples.end(),
                            {static_cast<std::uint16_t>(c.red), static_cast<std::uint16_t>(c.green),
                             static_cast<std::uint16_t>(c.blue)});
        exact[k] = exactIndex(c);
    }
    const Colour odd{200, 100, 50};
    spec.samples[3 * 399] = 200;
    spec.samples[3 * 399 + 1] = 100;
    spec.samples[3 * 399 + 2] = 50;
    exact[399] = nearestColour(Measure::oklab, odd).index;
    const std::string image = dir.file("Photo.PNG");
    writePng(image, spec);

    const PlayResult run = play(openKeys(image), dir);
    EXPECT_EQ(run.status, 3) << run.out;
    expectShown(run.screen, exact);
    EXPECT_EQ(toolsRead(image, dir), exact);
    const std::string said = "zebo: " + image + ": approximated 1 of 400 pixels";
    EXPECT_EQ(run.err.rfind(said, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line";
}

// A GIF of the cells made by giflib: the VGA palette (widened) as the
// global colour table, one 20 x 20 image.
void writeGif(const std::string& path, const Cells& cells) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    std::vector<GifColorType> colours;
    for (int i = 0; i < 256; ++i) {
        const Colour c = widenedEntry(i);
        colours.push_back({static_cast<GifByteType>(c.red), static_cast<GifByteType>(c.green),
                           static_cast<GifByteType>(c.blue)});
    }
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    ASSERT_EQ(EGifPutScreenDesc(gif, 20, 20, 8, 0, map), GIF_OK);
    ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, 20, 20, false, nullptr), GIF_OK);
    for (int row = 0; row < 20; ++row) {
        std::vector<GifPixelType> line(cells.begin() + row * 20, cells.begin() + row * 20 + 20);
        ASSERT_EQ(EGifPutLine(gif, line.data(), 20), GIF_OK);
    }
    GifFreeMapObject(map);
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

std::string littleBytes(unsigned value, int size) {
    std::string bytes;
    for (int i = 0; i < size; ++i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// An 8-bit BMP by its published layout: the file header, a
// BITMAPINFOHEADER, the palette as blue, green, red and a spare byte, and
// the rows from the bottom up (20 bytes, a multiple of 4 already).
void writeBmp(const std::string& path, const Cells& cells) {
    const unsigned offset = 14 + 40 + 1024;
    std::string bytes =
        "BM" + littleBytes(offset + 400, 4) + littleBytes(0, 4) + littleBytes(offset, 4);
    bytes += littleBytes(40, 4) + littleBytes(20, 4) + littleBytes(20, 4) + littleBytes(1, 2) +
             littleBytes(8, 2) + littleBytes(0, 4) + littleBytes(400, 4) + littleBytes(2835, 4) +
             littleBytes(2835, 4) + littleBytes(256, 4) + littleBytes(0, 4);
    for (int i = 0; i < 256; ++i) {
        const Colour c = widenedEntry(i);
        bytes +=
            {static_cast<char>(c.blue), static_cast<char>(c.green), static_cast<char>(c.red), '\0'};
    }
    for (int row = 19; row >= 0; --row) {
        for (int column = 0; column < 20; ++column) {
            bytes += static_cast<char>(cells[row * 20 + column]);
        }
    }
    writeFile(path, bytes);
}

// An 8-bit PCX by its published layout: the 128-byte header (version 5,
// run-length encoding, 8 bits, the window 0,0 to 19,19, one plane of 20
// bytes a line), each line run-length encoded (a value of the two top bits
// set, or a run, goes as a count byte 0xC0 + n and the value), then byte 12
// and the palette of red, green, blue.
void writePcx(const std::string& path, const Cells& cells) {
    std::string bytes = {10, 5, 1, 8};
    bytes += littleBytes(0, 2) + littleBytes(0, 2) + littleBytes(19, 2) + littleBytes(19, 2) +
             littleBytes(72, 2) + littleBytes(72, 2);
    bytes += std::string(48, '\0');
    bytes += {0, 1};
    bytes += littleBytes(20, 2) + littleBytes(1, 2) + littleBytes(0, 2) + littleBytes(0, 2);
    bytes += std::string(128 - bytes.size(), '\0');
    for (int row = 0; row < 20; ++row) {
        for (int column = 0; column < 20;) {
            const int value = cells[row * 20 + column];
            int run = 1;
            while (column + run < 20 && run < 63 && cells[row * 20 + column + run] == value) {
                ++run;
            }
            if (run > 1 || value >= 0xC0) {
                bytes += static_cast<char>(0xC0 + run);
            }
            bytes += static_cast<char>(value);
            column += run;
        }
    }
    bytes += static_cast<char>(12);
    for (int i = 0; i < 256; ++i) {
        const Colour c = widenedEntry(i);
        bytes += {static_cast<char>(c.red), static_cast<char>(c.green), static_cast<char>(c.blue)};
    }
    writeFile(path, bytes);
}

// Runs of one colour too, for the PCX's run-length lines.
Cells everyColourInRuns() {
    Cells cells = everyColour();
    for (int k = 40; k < 60; ++k) {
        cells[k] = k < 50 ? 200 : 7;
    }
    return cells;
}

struct OpenCase {
    const char* name;
    void (*write)(const std::string&, const Cells&);
};
void PrintTo(const OpenCase& test, std::ostream* os) {
    *os << test.name;
}

class ImageOpens : public ::testing::TestWithParam<OpenCase> {};

TEST_P(ImageOpens, ShowThePictureTheToolsReadFromTheSameFile) {
    ScratchDir dir;
    const std::string image = dir.file(GetParam().name);
    GetParam().write(image, everyColourInRuns());
    const PlayResult run = play(openKeys(image), dir);
    EXPECT_EQ(run.status, 3) << run.out;
    expectShown(run.screen, everyColourInRuns());
    EXPECT_EQ(toolsRead(image, dir), everyColourInRuns());
    EXPECT_EQ(run.err, "") << "an indexed image of the VGA palette is read by index";
}

INSTANTIATE_TEST_SUITE_P(
    ImageFiles, ImageOpens,
    ::testing::Values(OpenCase{"sprite.gif", writeGif}, OpenCase{"sprite.bmp", writeBmp},
                      OpenCase{"SPRITE.PCX", writePcx},
                      OpenCase{"sprite.png",
                               [](const std::string& path, const Cells& cells) {
                                   writePng(path, indexedSpec(cells));
                               }}),
    [](const auto& info) {
        std::string name = info.param.name;
        name[name.find('.')] = '_';
        return name;
    });

TEST(ImageFiles, AnEnlargedPngOpensAsThePictureItEnlarges) {
    ScratchDir dir;
    const std::string image = dir.file("big.png");
    writePng(image, indexedSpec(everyColour(), 8, true));
    const PlayResult run = play(openKeys(image), dir);
    EXPECT_EQ(run.status, 3) << run.out;
    expectShown(run.screen, everyColour());
}

TEST(ImageFiles, AnImageNameThatHoldsPictureTextOpensAsText) {
    ScratchDir dir;
    const std::string image = dir.file("text.png");
    writeFile(image, savedFile(everyColour()));
    const PlayResult run = play(openKeys(image), dir);
    EXPECT_EQ(run.status, 3) << run.out;
    expectShown(run.screen, everyColour());
    EXPECT_EQ(run.err, "");
}

// The fatal report of open's read: line mark 20, a code address.
::testing::AssertionResult isInputPastEnd(const std::string& out) {
    const std::string head = "\r\nInput past end of file in line 20 of module ZEBO     at address ";
    if (out.size() != head.size() + 11 || out.compare(0, head.size(), head) != 0 ||
        out.compare(out.size() - 2, 2, "\r\n") != 0) {
        return ::testing::AssertionFailure() << "not the report: \"" << out << "\"";
    }
    return ::testing::AssertionSuccess();
}

TEST(ImageFiles, AnImageTheToolsRefuseStopsTheOpenWithTheReportAndSaysWhy) {
    ScratchDir dir;
    const std::string image = dir.file("smile.png");
    PngSpec small = indexedSpec(everyColour());
    small.width = small.height = 16;
    small.samples.resize(16 * 16);
    writePng(image, small);
    // A picture painted first: it is rescued, as before any failed open.
    const PlayResult run = play("Space " + openKeys(image), dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(isInputPastEnd(run.out));
    const std::string why = "zebo: " + image + ": ";
    const std::size_t line = run.err.find(why);
    ASSERT_NE(line, std::string::npos) << run.err;
    const std::string reason = run.err.substr(line, run.err.find('\n', line) - line);
    EXPECT_NE(reason.find("16 x 16"), std::string::npos) << reason;
    EXPECT_NE(reason.find("20 x 20"), std::string::npos) << reason;
    // The open cleared the screen and painted nothing.
    EXPECT_TRUE(cellFilled(run.screen, 3, 10, 0));
    EXPECT_EQ(previewCells(run.screen), Cells(400, 0));
    ASSERT_EQ(rescueFiles(dir).size(), 1u);
    Cells painted(400, 0);
    painted[0] = 15;
    EXPECT_EQ(readFile(rescueFiles(dir)[0].string()), savedFile(painted));
}

// --- Saving ------------------------------------------------------------------

// A picture painted with keys: colours 15 to 19 along row 1, 19 at (20, 20).
const std::string paintedKeys = "Space Right + Space Right + Space Right + Space Right + Space " +
                                repeat("Down", 19) + repeat("Right", 15) + "Space ";

Cells paintedCells() {
    Cells cells(400, 0);
    for (int k = 0; k < 5; ++k) {
        cells[k] = 15 + k;
    }
    cells[399] = 19;
    return cells;
}

struct ReadBack {
    int width = 0;
    int height = 0;
    std::vector<int> indices;  // row after row from the top
    std::vector<Colour> palette;
    bool transparentZero = false;
};

ReadBack readPngBack(const std::string& path) {
    const PngFile png = readPng(path);
    ReadBack back{static_cast<int>(png.width), static_cast<int>(png.height), {}, {}, false};
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.bitDepth, 8);
    back.indices.assign(png.pixels.begin(), png.pixels.end());
    for (const png_color& c : png.palette) {
        back.palette.push_back({c.red, c.green, c.blue});
    }
    back.transparentZero = png.hasTrns && !png.trnsAlpha.empty() && png.trnsAlpha[0] < 128;
    return back;
}

ReadBack readGifBack(const std::string& path) {
    ReadBack back;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) {
        ADD_FAILURE() << "giflib cannot open " << path << ": " << GifErrorString(error);
        return back;
    }
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount != 1) {
        ADD_FAILURE() << "giflib cannot read " << path;
        DGifCloseFile(gif, &error);
        return back;
    }
    back.width = gif->SWidth;
    back.height = gif->SHeight;
    const SavedImage& frame = gif->SavedImages[0];
    const ColorMapObject* map =
        frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    for (int i = 0; map != nullptr && i < map->ColorCount; ++i) {
        back.palette.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    }
    const int pixels = frame.ImageDesc.Width * frame.ImageDesc.Height;
    back.indices.assign(frame.RasterBits, frame.RasterBits + pixels);
    GraphicsControlBlock control{};
    if (DGifSavedExtensionToGCB(gif, 0, &control) == GIF_OK) {
        back.transparentZero = control.TransparentColor == 0;
    }
    DGifCloseFile(gif, &error);
    return back;
}

unsigned little(const std::string& bytes, std::size_t at, int size) {
    unsigned value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    }
    return value;
}

// The BMP's layout: a 14-byte file header ("BM", the size, the offset of
// the pixels), a 40-byte BITMAPINFOHEADER (width, height, 1 plane, 8 bits,
// no compression), 256 palette entries of blue, green, red and a spare
// byte, then the rows from the bottom up, each padded to 4 bytes.
ReadBack readBmpBack(const std::string& path) {
    const std::string bytes = readFile(path);
    ReadBack back;
    if (bytes.size() < 54 + 1024 || bytes.compare(0, 2, "BM") != 0) {
        ADD_FAILURE() << path << " is no BMP";
        return back;
    }
    EXPECT_EQ(little(bytes, 2, 4), bytes.size());
    EXPECT_EQ(little(bytes, 14, 4), 40u);
    EXPECT_EQ(little(bytes, 26, 2), 1u);
    EXPECT_EQ(little(bytes, 28, 2), 8u);
    EXPECT_EQ(little(bytes, 30, 4), 0u);
    back.width = static_cast<int>(little(bytes, 18, 4));
    back.height = static_cast<int>(little(bytes, 22, 4));
    const unsigned colours = little(bytes, 46, 4) == 0 ? 256 : little(bytes, 46, 4);
    for (unsigned i = 0; i < colours; ++i) {
        const std::size_t at = 54 + 4 * i;
        back.palette.push_back({static_cast<unsigned char>(bytes[at + 2]),
                                static_cast<unsigned char>(bytes[at + 1]),
                                static_cast<unsigned char>(bytes[at])});
    }
    const std::size_t offset = little(bytes, 10, 4);
    const std::size_t stride = (static_cast<std::size_t>(back.width) + 3) / 4 * 4;
    EXPECT_EQ(bytes.size(), offset + stride * back.height);
    for (int y = 0; y < back.height; ++y) {
        const std::size_t row = offset + stride * (back.height - 1 - y);
        for (int x = 0; x < back.width; ++x) {
            back.indices.push_back(static_cast<unsigned char>(bytes.at(row + x)));
        }
    }
    return back;
}

// The PCX's layout: a 128-byte header (10, version 5, run-length encoding
// 1, 8 bits a pixel, the window xmin, ymin, xmax, ymax, 1 plane, the bytes
// of a line), the lines run-length encoded (a byte of the two top bits
// set counts the next byte's repeats in its low six), then byte 12 and the
// 256 palette entries of red, green, blue.
ReadBack readPcxBack(const std::string& path) {
    const std::string bytes = readFile(path);
    ReadBack back;
    if (bytes.size() < 128 + 769 || bytes[0] != 10) {
        ADD_FAILURE() << path << " is no PCX";
        return back;
    }
    EXPECT_EQ(bytes[1], 5);
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[3], 8);
    EXPECT_EQ(bytes[65], 1);
    back.width = static_cast<int>(little(bytes, 8, 2) - little(bytes, 4, 2) + 1);
    back.height = static_cast<int>(little(bytes, 10, 2) - little(bytes, 6, 2) + 1);
    const std::size_t lineBytes = little(bytes, 66, 2);
    const std::size_t paletteAt = bytes.size() - 769;
    EXPECT_EQ(bytes[paletteAt], 12);
    std::vector<int> decoded;
    for (std::size_t at = 128; at < paletteAt;) {
        const unsigned char byte = static_cast<unsigned char>(bytes[at++]);
        int count = 1;
        unsigned char value = byte;
        if ((byte & 0xC0) == 0xC0) {
            count = byte & 0x3F;
            value = static_cast<unsigned char>(bytes.at(at++));
        }
        decoded.insert(decoded.end(), count, value);
    }
    EXPECT_EQ(decoded.size(), lineBytes * back.height);
    for (int y = 0; y < back.height; ++y) {
        for (int x = 0; x < back.width && y * lineBytes + x < decoded.size(); ++x) {
            back.indices.push_back(decoded[y * lineBytes + x]);
        }
    }
    for (int i = 0; i < 256; ++i) {
        const std::size_t at = paletteAt + 1 + 3 * i;
        back.palette.push_back({static_cast<unsigned char>(bytes[at]),
                                static_cast<unsigned char>(bytes[at + 1]),
                                static_cast<unsigned char>(bytes[at + 2])});
    }
    return back;
}

// The image holds the cells enlarged by scale, and the whole VGA palette.
void expectImageOf(const ReadBack& back, const Cells& cells, int scale) {
    ASSERT_EQ(back.width, 20 * scale);
    ASSERT_EQ(back.height, 20 * scale);
    std::vector<int> expected;
    for (int y = 0; y < 20 * scale; ++y) {
        for (int x = 0; x < 20 * scale; ++x) {
            expected.push_back(cells[(y / scale) * 20 + x / scale]);
        }
    }
    EXPECT_EQ(back.indices, expected);
    ASSERT_EQ(back.palette.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        const Colour want = widenedEntry(i);
        EXPECT_TRUE(back.palette[i].red == want.red && back.palette[i].green == want.green &&
                    back.palette[i].blue == want.blue)
            << "palette entry " << i;
    }
}

struct SaveCase {
    const char* name;  // the file name typed
    ReadBack (*readBack)(const std::string&);
};
void PrintTo(const SaveCase& test, std::ostream* os) {
    *os << test.name;
}

class ImageSaves : public ::testing::TestWithParam<SaveCase> {};

TEST_P(ImageSaves, WriteTheNamesFormatWithTheVgaPaletteAndOpenAgain) {
    ScratchDir dir;
    const std::string image = dir.file(GetParam().name);
    const PlayResult run = play(paintedKeys + saveKeys(image), dir);
    EXPECT_EQ(run.status, 3) << run.out;
    const ReadBack back = GetParam().readBack(image);
    expectImageOf(back, paintedCells(), 1);
    EXPECT_FALSE(back.transparentZero) << "index 0 is opaque in a new image";
    EXPECT_EQ(filesIn(dir.path()).size(), 2u) << "the image and the store, nothing else";

    // Opened again, the same picture.
    const PlayResult again = play(openKeys(image), dir);
    expectShown(again.screen, paintedCells());
}

INSTANTIATE_TEST_SUITE_P(ImageFiles, ImageSaves,
                         ::testing::Values(SaveCase{"x.png", readPngBack},
                                           SaveCase{"X.PNG", readPngBack},
                                           SaveCase{"x.gif", readGifBack},
                                           SaveCase{"x.bmp", readBmpBack},
                                           SaveCase{"x.pcx", readPcxBack}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             name[1] = '_';
                             return name;
                         });

TEST(ImageFiles, ASaveOverAnEnlargedTransparentPngKeepsTheEnlargementAndTheTransparency) {
    ScratchDir dir;
    const std::string image = dir.file("sheet.png");
    writePng(image, indexedSpec(everyColour(), 8, true));
    const PlayResult run = play(openKeys(image) + paintedKeys + saveKeys(image), dir);
    EXPECT_EQ(run.status, 3) << run.out;
    // The open put the cursor on (1, 1), so the keys paint over the opened
    // picture: Space sets a cell of another colour and clears one of its
    // own (cell (1, 3) holds 17 already).
    Cells expected = everyColour();
    const Cells painted = paintedCells();
    for (int k : {0, 1, 2, 3, 4, 399}) {
        expected[k] = expected[k] == painted[k] ? 0 : painted[k];
    }
    ASSERT_EQ(expected[2], 0);
    const ReadBack back = readPngBack(image);
    expectImageOf(back, expected, 8);
    EXPECT_TRUE(back.transparentZero);
}

TEST(ImageFiles, ASaveOverPictureTextWithAnImageNameMakesANewImage) {
    ScratchDir dir;
    const std::string image = dir.file("was-text.png");
    writeFile(image, savedFile(everyColour()));
    const PlayResult run = play(paintedKeys + saveKeys(image), dir);
    EXPECT_EQ(run.status, 3) << run.out;
    const ReadBack back = readPngBack(image);
    expectImageOf(back, paintedCells(), 1);
    EXPECT_FALSE(back.transparentZero);
}

// A break at every step from the name's Enter to past the end of the save
// leaves the old image or the new one, whole, with nothing beside it.
TEST(ImageFiles, ABreakAnywhereInAnImageSaveLeavesTheOldFileOrTheNewWhole) {
    ScratchDir dir;
    const fs::path folder = dir.path() / "pictures";
    fs::create_directory(folder);
    const std::string image = (folder / "p.png").string();
    const std::string oldImage = pngBytes(indexedSpec(everyColour(), 2, true));
    int afterTheSave = 0;
    for (unsigned n = 1; afterTheSave < 20; ++n) {
        writeFile(image, oldImage);
        const PlayResult run =
            play(paintedKeys + saveKeys(image) + "Ctrl+Break:" + std::to_string(n), dir);
        ASSERT_EQ(run.out, "*Break*") << "Ctrl+Break:" << n;
        ASSERT_EQ(filesIn(folder).size(), 1u) << "Ctrl+Break:" << n;
        const std::string now = readFile(image);
        if (now != oldImage) {
            SCOPED_TRACE("Ctrl+Break:" + std::to_string(n));
            const ReadBack back = readPngBack(image);
            expectImageOf(back, paintedCells(), 2);
            EXPECT_TRUE(back.transparentZero);
            if (::testing::Test::HasFailure()) {
                return;
            }
            ++afterTheSave;
        } else if (rescueFiles(dir).empty()) {
            FAIL() << "Ctrl+Break:" << n << " kept no picture: " << run.err;
        }
        fs::remove_all(dir.path() / "state" / "zebo");
    }
}

}  // namespace
