// The web page's own readers and writers (src/picture_tools/page) against
// the libraries that the play host reads and writes with (libpng, giflib,
// SDL2_image), on the same files: images that other programs made (PIL,
// ImageMagick) in the kinds those programs write, and small files laid
// out here. A page reader must hand over the same header and rows as the
// library's reader; the editor's open of any prefix of a file must end as
// the play host's does; and what the page writes must read back, through
// libpng and giflib, as the picture with the whole VGA palette, as the
// play host's files do. zlib is zlib here, as the browser's streams are.
#include "framed_gif.h"
#include "outside_programs.h"
#include "png_fixture.h"
#include "support/native_zlib.h"
#include "support/no_interrupts.h"
#include "support/play_session.h"
#include "vga_oracle.h"

#include "picture_tools/files/editor_images.h"
#include "picture_tools/input/image_input.h"
#include "picture_tools/input/input_kind.h"
#include "picture_tools/output/image_files.h"
#include "picture_tools/page/gif_writer.h"
#include "picture_tools/page/page_images.h"
#include "picture_tools/page/png_writer.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>

namespace {

using namespace testing_support;
using namespace tool_testing;
namespace page = picture_tools::page;
using Bytes = std::vector<std::uint8_t>;

struct Decoded {
    bool ok = false;
    std::string error;
    picture_tools::RasterHeader header;
    Bytes rows;
};

Decoded decodeWith(const std::function<std::unique_ptr<picture_tools::RasterSource>()>& make) {
    Decoded decoded;
    try {
        const std::unique_ptr<picture_tools::RasterSource> source = make();
        decoded.header = source->header();
        const std::size_t rowBytes =
            static_cast<std::size_t>(decoded.header.width) * (decoded.header.indexed ? 1 : 4);
        source->rows([&](long, const std::uint8_t* row) {
            decoded.rows.insert(decoded.rows.end(), row, row + rowBytes);
        });
        decoded.ok = true;
    } catch (const picture_tools::ToolError& error) {
        decoded.error = error.what();
    }
    return decoded;
}

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The library's reading and the page's of the same bytes.
void expectSameDecoding(const Bytes& bytes, const std::string& name) {
    SCOPED_TRACE(name);
    const picture_tools::InputKind kind =
        picture_tools::kindOfInput(
            std::span(bytes).first(std::min(bytes.size(), picture_tools::kindBytes)), bytes.size(),
            name)
            .kind;
    ASSERT_TRUE(picture_tools::isImageKind(kind));
    NoInterrupts interrupts;
    const NativeZlib zlib;
    const Decoded library =
        decodeWith([&] { return picture_tools::imageDecoder(bytes, kind, interrupts); });
    const Decoded own =
        decodeWith([&] { return page::pageDecoder(bytes, kind, zlib, interrupts); });
    ASSERT_TRUE(library.ok) << library.error;
    ASSERT_TRUE(own.ok) << own.error;
    EXPECT_EQ(own.header.width, library.header.width);
    EXPECT_EQ(own.header.height, library.header.height);
    ASSERT_EQ(own.header.indexed, library.header.indexed);
    ASSERT_EQ(own.header.palette.size(), library.header.palette.size());
    for (std::size_t i = 0; i < own.header.palette.size(); ++i) {
        const picture_tools::Rgba a = own.header.palette[i];
        const picture_tools::Rgba b = library.header.palette[i];
        EXPECT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha)
            << "palette entry " << i;
    }
    ASSERT_EQ(own.rows.size(), library.rows.size());
    const auto differs = std::mismatch(own.rows.begin(), own.rows.end(), library.rows.begin());
    EXPECT_TRUE(differs.first == own.rows.end())
        << "the rows differ from byte " << (differs.first - own.rows.begin()) << ": "
        << int{*differs.first} << " against " << int{*differs.second};
}

// Images by PIL and ImageMagick of the kinds they write: every depth and
// colour type, sizes with padding at the end of a row, run-length coding,
// interlacing, transparency.
TEST(PageImages, ReadWhatTheLibrariesReadFromOtherProgramsFiles) {
    const std::string python = pythonWithPil();
    const std::string magick = imageMagick();
    if (python.empty() || magick.empty()) {
        GTEST_SKIP() << "PIL and ImageMagick are needed (tools/bootstrap.sh --test)";
    }
    ScratchDir dir;
    const std::string code = R"(
import sys
from PIL import Image
d = sys.argv[1]
for (w, h) in ((20, 20), (13, 7), (40, 40)):
    n = '%dx%d' % (w, h)
    p = Image.new('P', (w, h))
    p.putpalette([(i * 7 + c * 50) % 256 for i in range(256) for c in range(3)])
    p.putdata([(x * 37 + y * 11) % 256 for y in range(h) for x in range(w)])
    rgb = Image.new('RGB', (w, h))
    rgb.putdata([((x * 40) % 256, (y * 30) % 256, (x * y * 5) % 256) for y in range(h) for x in range(w)])
    rgba = Image.new('RGBA', (w, h))
    rgba.putdata([((x * 40) % 256, (y * 30) % 256, 77, (x * 20 + y) % 256) for y in range(h) for x in range(w)])
    grey = rgb.convert('L')
    mono = grey.point(lambda v: 255 if v > 100 else 0).convert('1')
    p16 = Image.new('P', (w, h))
    p16.putpalette([(i * 40 + c * 9) % 256 for i in range(16) for c in range(3)])
    p16.putdata([(x + y) % 16 for y in range(h) for x in range(w)])
    for ext in ('bmp', 'pcx', 'png'):
        p.save(d + '/pil-p-' + n + '.' + ext)
        rgb.save(d + '/pil-rgb-' + n + '.' + ext)
        grey.save(d + '/pil-grey-' + n + '.' + ext)
        mono.save(d + '/pil-mono-' + n + '.' + ext)
    for ext in ('png', 'bmp'):
        rgba.save(d + '/pil-rgba-' + n + '.' + ext)
    p.save(d + '/pil-p-' + n + '.gif', optimize=False)
    p.save(d + '/pil-key-' + n + '.gif', optimize=False, transparency=9)
    p16.save(d + '/pil-16-' + n + '.gif', optimize=False)
    p16.save(d + '/pil-16-' + n + '.png', optimize=False, bits=4)
    p.save(d + '/pil-trns-' + n + '.png', optimize=False, transparency=bytes(range(0, 250, 5)))
    grey.save(d + '/pil-greykey-' + n + '.png', transparency=70)
    rgb.save(d + '/pil-rgbkey-' + n + '.png', transparency=(40, 30, 5))
    grey.convert('LA').save(d + '/pil-la-' + n + '.png')
    grey.convert('I;16').point(lambda v: v * 257 + 3).save(d + '/pil-grey16-' + n + '.png')
)";
    ASSERT_TRUE(runPython(code, {dir.path().string()}));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    // ImageMagick's writers of the same images, where they differ: OS/2
    // and Windows 3 headers, run-length BMPs, 16-bit BMPs, interlaced and
    // 16-bit PNGs, interlaced GIFs, and its PCX.
    const std::vector<std::vector<std::string>> conversions = {
        {"pil-rgb-20x20.png", "BMP2:im-os2.bmp"},
        {"pil-p-20x20.bmp", "-compress", "RLE", "BMP3:im-rle8.bmp"},
        {"pil-16-20x20.png", "-compress", "RLE", "BMP3:im-rle4.bmp"},
        {"pil-rgb-13x7.png", "-define", "bmp:subtype=RGB565", "BMP:im-565.bmp"},
        {"pil-rgb-13x7.png", "-define", "bmp:subtype=RGB555", "BMP:im-555.bmp"},
        {"pil-rgba-13x7.png", "BMP:im-rgba.bmp"},
        {"pil-rgb-13x7.png", "-interlace", "PNG", "PNG24:im-interlaced.png"},
        {"pil-p-40x40.png", "-interlace", "PNG", "PNG8:im-interlaced8.png"},
        {"pil-rgba-13x7.png", "-depth", "16", "PNG64:im-rgba16.png"},
        {"pil-rgb-13x7.png", "-depth", "16", "PNG48:im-rgb16.png"},
        {"pil-grey-13x7.png", "-depth", "2", "-define", "png:color-type=0", "PNG:im-grey2.png"},
        {"pil-p-40x40.gif", "-interlace", "GIF", "GIF:im-interlaced.gif"},
        {"pil-rgb-13x7.png", "PCX:im-rgb.pcx"},
        {"pil-p-13x7.png", "PCX:im-p.pcx"},
    };
    for (std::vector<std::string> conversion : conversions) {
        conversion.front() = dir.file(conversion.front());
        const std::string target = conversion.back();
        const std::size_t colon = target.find(':');
        conversion.back() = target.substr(0, colon + 1) + dir.file(target.substr(colon + 1));
        conversion.insert(conversion.begin(), magick);
        ASSERT_TRUE(runProgram(conversion)) << target;
        names.push_back(target.substr(colon + 1));
    }
    for (const std::string& name : names) {
        expectSameDecoding(bytesOf(readFile(dir.file(name))), name);
    }
    // PIL's 1-bit PCX and PNG of the same image: the PCX's indexes are the
    // PNG's black and white, to the last column.
    NoInterrupts interrupts;
    const NativeZlib zlib;
    for (const char* size : {"20x20", "13x7"}) {
        SCOPED_TRACE(size);
        const Decoded pcx = decodeWith(
            [&, pcx = bytesOf(readFile(dir.file(std::string("pil-mono-") + size + ".pcx")))] {
                return page::pageDecoder(pcx, picture_tools::InputKind::pcx, zlib, interrupts);
            });
        const PngFile png = readPng(dir.file(std::string("pil-mono-") + size + ".png"));
        ASSERT_TRUE(pcx.ok) << pcx.error;
        ASSERT_EQ(png.bitDepth, 1);
        for (png_uint_32 y = 0; y < png.height; ++y) {
            for (png_uint_32 x = 0; x < png.width; ++x) {
                const int bit = (png.pixels[y * ((png.width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1;
                EXPECT_EQ(pcx.rows[y * png.width + x], bit) << x << "," << y;
            }
        }
    }
}

// A 16-colour PCX of four 1-bit planes, laid out as the format says (each
// plane's row 20 bits, padded to 4 bytes; the header's palette the first
// 16 VGA colours), raw and run-length coded: the play host and the page
// read every cell, the last four columns too.
TEST(PageImages, PcxOfBitPlanesReadsEveryColumnAsItsLayoutSays) {
    const auto cellAt = [](int x, int y) { return (x + 3 * y) % 16; };
    for (const bool encoded : {false, true}) {
        SCOPED_TRACE(encoded ? "run-length coded" : "raw");
        std::string file(128, '\0');
        file[0] = 10;
        file[1] = 5;
        file[2] = encoded ? 1 : 0;
        file[3] = 1;
        file[8] = 19;   // xmax
        file[10] = 19;  // ymax
        for (int i = 0; i < 16; ++i) {
            const Colour c = widenedEntry(i);
            file[16 + i * 3] = static_cast<char>(c.red);
            file[17 + i * 3] = static_cast<char>(c.green);
            file[18 + i * 3] = static_cast<char>(c.blue);
        }
        file[65] = 4;
        file[66] = 4;
        for (int y = 0; y < 20; ++y) {
            for (int plane = 0; plane < 4; ++plane) {
                for (int byte = 0; byte < 4; ++byte) {
                    int bits = 0;
                    for (int bit = 0; bit < 8; ++bit) {
                        const int x = byte * 8 + bit;
                        bits |= (x < 20 ? (cellAt(x, y) >> plane) & 1 : 0) << (7 - bit);
                    }
                    if (encoded) {
                        file += '\xC1';
                    }
                    file += static_cast<char>(bits);
                }
            }
        }
        const Bytes bytes = bytesOf(file);
        NoInterrupts interrupts;
        const picture_tools::EditorImages library;
        const page::PageImages own(std::make_unique<NativeZlib>());
        for (const console::ImageFormats* images :
             {static_cast<const console::ImageFormats*>(&library),
              static_cast<const console::ImageFormats*>(&own)}) {
            const console::ImageReading read = images->read("x.pcx", bytes, interrupts);
            ASSERT_EQ(read.outcome, console::ImageReading::Outcome::picture) << read.refusal;
            for (int i = 0; i < 400; ++i) {
                EXPECT_EQ(read.colours[static_cast<std::size_t>(i)], cellAt(i % 20, i / 20))
                    << "cell " << i;
            }
        }
    }
}

// GIFs whose first frame leaves part of the logical screen or reaches past
// it, written by giflib: the page reads the screen with the frame where it
// stands, as the play host does (the fill the transparent index, else
// index 0 on the VGA palette, else transparent pixels by colour), and its
// open ends with the same picture or refusal.
TEST(PageImages, AGifsFirstFrameStandsOnItsLogicalScreenAsThePlayHostReadsIt) {
    const FramedGif cases[] = {
        {"vga.gif", 20, 20, 5, 5, 10, 10, true, -1},
        {"vga-key.gif", 20, 20, 5, 5, 10, 10, true, 7},
        {"own-key.gif", 20, 20, 2, 9, 12, 8, false, 3},
        {"own.gif", 20, 20, 2, 9, 12, 8, false, -1},
        {"grown.gif", 20, 10, 0, 0, 20, 20, true, -1},
        {"grown-offset.gif", 15, 15, 10, 10, 10, 10, false, 40},
        {"no-screen.gif", 0, 0, 0, 0, 20, 20, false, -1},
        {"too-big.gif", 30, 20, 0, 0, 20, 20, true, -1},
    };
    ScratchDir dir;
    NoInterrupts interrupts;
    const picture_tools::EditorImages library;
    const page::PageImages own(std::make_unique<NativeZlib>());
    for (const FramedGif& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        ASSERT_NO_FATAL_FAILURE(writeFramedGif(path, c));
        const Bytes bytes = bytesOf(readFile(path));
        expectSameDecoding(bytes, c.name);
        const console::ImageReading expected = library.read("x.gif", bytes, interrupts);
        const console::ImageReading got = own.read("x.gif", bytes, interrupts);
        ASSERT_EQ(got.outcome, expected.outcome) << got.refusal << " / " << expected.refusal;
        EXPECT_EQ(got.refusal, expected.refusal);
        if (expected.outcome == console::ImageReading::Outcome::picture) {
            EXPECT_EQ(got.colours, expected.colours);
        }
    }
}

// A picture of every kind of cell: 0, the colours 1 to 247 that a save
// keeps, and 248 to 255.
picture_tools::Colours testPicture() {
    picture_tools::Colours colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i] = static_cast<std::uint8_t>(i % 3 == 0 ? 0 : (i * 53 + 7) % 256);
    }
    return colours;
}

// The editor's open of every prefix of a file (a file cut short anywhere)
// ends as the play host's does: the same picture, or refused.
TEST(PageImages, AnOpenOfAFileCutAnywhereEndsAsThePlayHostsDoes) {
    const NativeZlib zlib;
    const picture_tools::EditorImages library;
    const page::PageImages own(std::make_unique<NativeZlib>());
    const picture_tools::Colours colours = testPicture();
    const std::pair<std::string, std::string> files[] = {
        {"x.png",
         picture_tools::imageFileBytes(picture_tools::ImageFormat::png, colours, {2, true})},
        {"x.gif",
         picture_tools::imageFileBytes(picture_tools::ImageFormat::gif, colours, {1, true})},
        {"x.bmp",
         picture_tools::imageFileBytes(picture_tools::ImageFormat::bmp, colours, {1, false})},
        {"x.pcx",
         picture_tools::imageFileBytes(picture_tools::ImageFormat::pcx, colours, {1, false})},
    };
    NoInterrupts interrupts;
    for (const auto& [name, whole] : files) {
        for (std::size_t length = 0; length <= whole.size(); ++length) {
            const Bytes bytes(whole.begin(), whole.begin() + static_cast<long>(length));
            const console::ImageReading expected = library.read(name, bytes, interrupts);
            const console::ImageReading got = own.read(name, bytes, interrupts);
            ASSERT_EQ(got.outcome, expected.outcome)
                << name << " cut to " << length << " bytes: " << got.refusal << " / "
                << expected.refusal;
            if (expected.outcome == console::ImageReading::Outcome::picture) {
                ASSERT_EQ(got.colours, expected.colours) << name << " cut to " << length;
            }
        }
        // Whole, it is the picture.
        const console::ImageReading read = own.read(name, bytesOf(whole), interrupts);
        ASSERT_EQ(read.outcome, console::ImageReading::Outcome::picture) << name;
        EXPECT_TRUE(std::equal(colours.begin(), colours.end(), read.colours.begin())) << name;
    }
}

// The page's PNG as libpng reads it: 20N x 20N, 8-bit indexed, the 256 VGA
// entries widened, tRNS of index 0 when asked, each cell an N x N block.
TEST(PageImages, ThePagesPngIsTheIndexedPictureOnTheVgaPalette) {
    const NativeZlib zlib;
    const picture_tools::Colours colours = testPicture();
    for (const int scale : {1, 3, 16}) {
        for (const bool transparent : {false, true}) {
            SCOPED_TRACE("scale " + std::to_string(scale) + (transparent ? ", tRNS" : ""));
            const PngFile png = readPngBytes(page::picturePng(colours, scale, transparent, zlib));
            ASSERT_EQ(png.width, 20u * scale);
            ASSERT_EQ(png.height, 20u * scale);
            EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
            EXPECT_EQ(png.bitDepth, 8);
            EXPECT_EQ(png.interlace, PNG_INTERLACE_NONE);
            ASSERT_EQ(png.palette.size(), 256u);
            for (int i = 0; i < 256; ++i) {
                const Colour c = widenedEntry(i);
                EXPECT_TRUE(png.palette[i].red == c.red && png.palette[i].green == c.green &&
                            png.palette[i].blue == c.blue)
                    << "entry " << i;
            }
            EXPECT_EQ(png.hasTrns, transparent);
            if (transparent) {
                EXPECT_EQ(png.trnsAlpha, std::vector<png_byte>{0});
            }
            for (int y = 0; y < 20 * scale; ++y) {
                for (int x = 0; x < 20 * scale; ++x) {
                    ASSERT_EQ(png.at(x, y), colours[(y / scale) * 20 + x / scale])
                        << "pixel " << x << "," << y;
                }
            }
        }
    }
}

// giflib's encoding is deterministic, and the page's LZW codes are made by
// the same rules: the bytes are giflib's own, for a picture small and
// large enough to fill the code table many times over.
TEST(PageImages, ThePagesGifIsGiflibsGif) {
    const picture_tools::Colours colours = testPicture();
    for (const int scale : {1, 5, 64}) {
        for (const bool transparent : {false, true}) {
            SCOPED_TRACE("scale " + std::to_string(scale) + (transparent ? ", transparent" : ""));
            const std::string own = page::pictureGif(colours, scale, transparent);
            EXPECT_EQ(own, picture_tools::imageFileBytes(picture_tools::ImageFormat::gif, colours,
                                                         {scale, transparent}));
            // And as giflib reads it: the screen, the VGA table, the pixels.
            int error = 0;
            struct Reading {
                const std::string* bytes;
                std::size_t at = 0;
            } reading{&own};
            GifFileType* gif = DGifOpen(
                &reading,
                [](GifFileType* file, GifByteType* into, int wanted) {
                    auto* r = static_cast<Reading*>(file->UserData);
                    const int taken = static_cast<int>(std::min<std::size_t>(
                        static_cast<std::size_t>(wanted), r->bytes->size() - r->at));
                    std::memcpy(into, r->bytes->data() + r->at, static_cast<std::size_t>(taken));
                    r->at += static_cast<std::size_t>(taken);
                    return taken;
                },
                &error);
            ASSERT_NE(gif, nullptr);
            ASSERT_EQ(DGifSlurp(gif), GIF_OK);
            EXPECT_EQ(gif->SWidth, 20 * scale);
            ASSERT_EQ(gif->ImageCount, 1);
            ASSERT_NE(gif->SColorMap, nullptr);
            ASSERT_EQ(gif->SColorMap->ColorCount, 256);
            for (int i = 0; i < 256; ++i) {
                const Colour c = widenedEntry(i);
                const GifColorType& g = gif->SColorMap->Colors[i];
                EXPECT_TRUE(g.Red == c.red && g.Green == c.green && g.Blue == c.blue);
            }
            GraphicsControlBlock control{};
            control.TransparentColor = NO_TRANSPARENT_COLOR;
            DGifSavedExtensionToGCB(gif, 0, &control);
            EXPECT_EQ(control.TransparentColor, transparent ? 0 : NO_TRANSPARENT_COLOR);
            const SavedImage& image = gif->SavedImages[0];
            for (int y = 0; y < 20 * scale; ++y) {
                for (int x = 0; x < 20 * scale; ++x) {
                    ASSERT_EQ(image.RasterBits[y * 20 * scale + x],
                              colours[(y / scale) * 20 + x / scale]);
                }
            }
            DGifCloseFile(gif, &error);
        }
    }
}

}  // namespace
