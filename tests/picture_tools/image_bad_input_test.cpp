// Hostile and broken files of every image format besides PNG: sizes that
// would take gigabytes, files cut short anywhere, run-length data that
// overflows, palettes larger than their pixels, a GIF of 10,000 frames.
// Each ends in exit 1 with a message naming the file and what is wrong
// (the GIF in its first frame), in bounded memory, with no output left.
// The files are laid out here byte by byte from the formats' published
// descriptions.
#include "support/play_session.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace testing_support;
using namespace tool_testing;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// Enough for the program and a picture, far too little for the sizes that
// these files declare.
constexpr long memoryLimit_bytes = 256L * 1024 * 1024;

using Bytes = std::string;

void put16(Bytes& b, unsigned v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
}

void put32(Bytes& b, unsigned long v) {
    put16(b, static_cast<unsigned>(v & 0xFFFF));
    put16(b, static_cast<unsigned>(v >> 16));
}

void putBig16(Bytes& b, unsigned v) {
    b += static_cast<char>((v >> 8) & 0xFF);
    b += static_cast<char>(v & 0xFF);
}

void putBig32(Bytes& b, unsigned long v) {
    putBig16(b, static_cast<unsigned>(v >> 16));
    putBig16(b, static_cast<unsigned>(v & 0xFFFF));
}

// An 8-bit BMP: file header, BITMAPINFOHEADER, a palette, the data.
Bytes bmp(long width, long height, unsigned compression, const Bytes& data,
          unsigned long colours = 256) {
    const unsigned long offset = 14 + 40 + 1024;
    Bytes b = "BM";
    put32(b, offset + data.size());
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, static_cast<unsigned long>(width));
    put32(b, static_cast<unsigned long>(height));
    put16(b, 1);
    put16(b, 8);
    put32(b, compression);
    put32(b, data.size());
    put32(b, 2835);
    put32(b, 2835);
    put32(b, colours);
    put32(b, 0);
    b += Bytes(1024, '\x11');
    return b + data;
}

// An 8-bit PCX of one plane, run-length coded, with its 256-entry palette.
Bytes pcx(unsigned width, unsigned height, const Bytes& data) {
    Bytes b(128, '\0');
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    Bytes window;
    put16(window, 0);
    put16(window, 0);
    put16(window, width - 1);
    put16(window, height - 1);
    b.replace(4, 8, window);
    b[65] = 1;
    Bytes line;
    put16(line, width);
    b.replace(66, 2, line);
    return b + data + '\x0c' + Bytes(768, '\x22');
}

// A colour-mapped TGA of 8-bit indexes (type 1, or 9 when run-length
// coded) with a map of 24-bit entries.
Bytes tga(unsigned type, unsigned mapFirst, unsigned mapLength, unsigned width, unsigned height,
          const Bytes& data) {
    Bytes b;
    b += '\0';
    b += '\1';
    b += static_cast<char>(type);
    put16(b, mapFirst);
    put16(b, mapLength);
    b += static_cast<char>(24);
    put16(b, 0);
    put16(b, 0);
    put16(b, width);
    put16(b, height);
    b += static_cast<char>(8);
    b += static_cast<char>(0x20);
    return b + Bytes(std::size_t{mapLength} * 3, '\x33') + data;
}

// A GIF: the screen, a 4-entry table, then frames of the given sizes.
Bytes gifStart(unsigned width, unsigned height) {
    Bytes b = "GIF89a";
    put16(b, width);
    put16(b, height);
    b += '\x81';  // a global table of 4 entries
    b += '\0';
    b += '\0';
    return b + Bytes("\0\0\0\xff\xff\xff\xaa\0\0\0\0\xaa", 12);
}

// The LZW codes for the pixels: a clear code before every second pixel
// keeps every code one bit wider than the minimum code size.
Bytes lzwOf(const std::vector<int>& pixels, int minimum = 2) {
    const int clear = 1 << minimum;
    const int width = minimum + 1;
    std::vector<int> codes;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (i % 2 == 0) {
            codes.push_back(clear);
        }
        codes.push_back(pixels[i]);
    }
    codes.push_back(clear + 1);
    Bytes packed;
    unsigned long bits = 0;
    int count = 0;
    for (int code : codes) {
        bits |= static_cast<unsigned long>(code) << count;
        count += width;
        while (count >= 8) {
            packed += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0) {
        packed += static_cast<char>(bits & 0xFF);
    }
    Bytes blocks(1, static_cast<char>(minimum));
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const Bytes part = packed.substr(at, 255);
        blocks += static_cast<char>(part.size());
        blocks += part;
    }
    return blocks + '\0';
}

Bytes gifFrame(unsigned width, unsigned height, const std::vector<int>& pixels) {
    Bytes b = "\x2c";
    put16(b, 0);
    put16(b, 0);
    put16(b, width);
    put16(b, height);
    b += '\0';
    return b + lzwOf(pixels);
}

// An ILBM of 8 planes (or, with form "PBM ", a chunky one of a byte a
// pixel): BMHD, CMAP, BODY as given.
Bytes ilbm(unsigned width, unsigned height, bool byteRun, const Bytes& body,
           const Bytes& form = "ILBM") {
    Bytes bmhd;
    putBig16(bmhd, width);
    putBig16(bmhd, height);
    putBig32(bmhd, 0);
    bmhd += '\x08';
    bmhd += '\0';
    bmhd += static_cast<char>(byteRun ? 1 : 0);
    bmhd += '\0';
    putBig16(bmhd, 0);
    bmhd += "\x0a\x0b";
    putBig16(bmhd, 320);
    putBig16(bmhd, 200);
    auto chunk = [](const Bytes& id, const Bytes& data) {
        Bytes c = id;
        putBig32(c, data.size());
        return c + data + (data.size() % 2 ? Bytes(1, '\0') : Bytes());
    };
    const Bytes chunks =
        form + chunk("BMHD", bmhd) + chunk("CMAP", Bytes(768, '\x44')) + chunk("BODY", body);
    Bytes b = "FORM";
    putBig32(b, chunks.size());
    return b + chunks;
}

Bytes qoi(unsigned long width, unsigned long height, const Bytes& data) {
    Bytes b = "qoif";
    putBig32(b, width);
    putBig32(b, height);
    b += '\x04';
    b += '\0';
    return b + data + Bytes("\0\0\0\0\0\0\0\1", 8);
}

// 20 x 20 pictures, whole, of each format: the files that the cuts are
// made from.
std::vector<std::pair<std::string, Bytes>> wholeFiles() {
    Bytes runs;  // RLE8: each row a run of 20, then the end of the line
    for (int y = 0; y < 20; ++y) {
        runs += Bytes("\x14\x07\0\0", 4);
    }
    runs += Bytes("\0\1", 2);
    Bytes pcxRuns;
    for (int y = 0; y < 20; ++y) {
        pcxRuns += "\xd4\x07";
    }
    // TGA packets: three runs of 128 and one of 16.
    const Bytes tgaRuns("\xff\x05\xff\x05\xff\x05\x8f\x05", 8);
    Bytes planes;
    for (int row = 0; row < 20 * 8; ++row) {
        planes += Bytes("\xfd\x55", 2);  // four bytes of 0x55 a plane row
    }
    Bytes chunky;
    for (int row = 0; row < 20; ++row) {
        chunky += "\xed\x07";  // a row of twenty 7s
    }
    std::vector<int> pixels(400, 1);
    return {
        {"plain.bmp", bmp(20, 20, 0, Bytes(400, '\x07'))},
        {"runs.bmp", bmp(20, 20, 1, runs)},
        {"runs.pcx", pcx(20, 20, pcxRuns)},
        {"plain.tga", tga(1, 0, 256, 20, 20, Bytes(400, '\x07'))},
        {"runs.tga", tga(9, 0, 256, 20, 20, tgaRuns)},
        {"one.gif", gifStart(20, 20) + gifFrame(20, 20, pixels) + ";"},
        {"planes.iff", ilbm(20, 20, true, planes)},
        {"chunky.lbm", ilbm(20, 20, true, chunky, "PBM ")},
        // One pixel, then runs of 62 and one of 27.
        {"run.qoi", qoi(20, 20, Bytes("\xfe\x10\x20\x30", 4) + Bytes(6, '\xfd') + "\xda")},
    };
}

void expectRefused(const ScratchDir& dir, const std::string& name, const Bytes& bytes,
                   const std::string& why) {
    SCOPED_TRACE(name);
    writeFile(dir.file(name), bytes);
    const ToolResult result = runTool({"convert", dir.file(name), dir.file("out.txt")});
    EXPECT_EQ(result.status, 1);
    if (!why.empty()) {
        EXPECT_EQ(result.err, "zebo: " + dir.file(name) + ": " + why + "\n");
    } else {
        EXPECT_EQ(result.err.rfind("zebo: " + dir.file(name) + ": ", 0), 0u) << result.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.txt")));
}

TEST(ImageBadInput, TheWholeFilesReadAndEveryCutOfThemIsRefused) {
    ScratchDir dir;
    for (const auto& [name, bytes] : wholeFiles()) {
        SCOPED_TRACE(name);
        writeFile(dir.file(name), bytes);
        const ToolResult whole = runTool({"convert", dir.file(name), dir.file("whole.raw")});
        ASSERT_EQ(whole.status, 0) << whole.err;
        EXPECT_EQ(readFile(dir.file("whole.raw")).size(), 400u);
        std::filesystem::remove(dir.file("whole.raw"));
        // Cut anywhere in the header or the pixels (a GIF without its
        // trailer still holds its frame, so the cuts end before it).
        const std::size_t end = bytes.size() - (name.ends_with(".gif") ? 1 : 0);
        for (std::size_t cut = 1; cut < end; cut += 1 + cut / 8) {
            expectRefused(dir, "cut-" + name, bytes.substr(0, cut), "");
        }
    }
}

TEST(ImageBadInput, HugeDeclaredSizesAreRefusedByThemInBoundedMemory) {
    ScratchDir dir;
    const std::string rule = " image is decoded whole, and may have at most 16777216 pixels";
    const std::pair<std::string, Bytes> files[] = {
        {"huge.bmp", bmp(100000, 100000, 0, Bytes(64, '\0'))},
        {"huge.gif", gifStart(20, 20) + gifFrame(65535, 65535, {1, 1}) + ";"},
        {"huge.pcx", pcx(65535, 65535, "\xc1\x01")},
        {"huge.tga", tga(1, 0, 256, 65535, 65535, Bytes(64, '\0'))},
        {"huge.iff", ilbm(65535, 65535, false, Bytes(64, '\0'))},
        {"huge.lbm", ilbm(65535, 65535, true, Bytes(64, '\0'), "PBM ")},
        {"huge.qoi", qoi(2000000000UL, 2000000000UL, "")},
    };
    const std::string sizes[] = {"100000 x 100000; a BMP",        "65535 x 65535; a GIF",
                                 "65535 x 65535; a PCX",          "65535 x 65535; a TGA",
                                 "65535 x 65535; an ILBM",        "65535 x 65535; an ILBM",
                                 "2000000000 x 2000000000; a QOI"};
    ProcessOptions options;
    options.addressSpace_bytes = sanitized ? 0 : memoryLimit_bytes;
    for (std::size_t i = 0; i < std::size(files); ++i) {
        SCOPED_TRACE(files[i].first);
        writeFile(dir.file(files[i].first), files[i].second);
        const ToolResult result =
            runZebo({"convert", dir.file(files[i].first), dir.file("out.txt")}, options);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err,
                  "zebo: " + dir.file(files[i].first) + ": the image is " + sizes[i] + rule + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.txt")));
    }
}

TEST(ImageBadInput, RunsAndPalettesThatOverflowAreRefusedNamingWhat) {
    ScratchDir dir;
    const std::string pastRow = "a run of its run-length data goes past the end of row ";
    Bytes rowOfTwentyOne = Bytes("\x15\x07", 2);
    Bytes ilbmCrossing;
    for (int row = 0; row < 20 * 8; ++row) {
        ilbmCrossing += Bytes("\xfc\x55", 2);  // five bytes in a row of four
    }
    // PBM rows of 20 pixels are 20 bytes; of 21, 22 (even).
    Bytes pbmCrossing;
    for (int row = 0; row < 20; ++row) {
        pbmCrossing += "\xec\x07";  // 21 bytes in a row of 20
    }
    struct Case {
        std::string name;
        Bytes bytes;
        std::string why;
    };
    const Case cases[] = {
        {"row.bmp", bmp(20, 20, 1, Bytes("\x14\x07\0\0", 4) + rowOfTwentyOne + Bytes("\0\1", 2)),
         pastRow + "2"},
        {"literal.bmp", bmp(20, 20, 1, Bytes("\0\x16", 2) + Bytes(22, '\x07') + Bytes("\0\1", 2)),
         pastRow + "1"},
        {"move.bmp", bmp(20, 20, 1, Bytes("\0\x02\x05\x15", 4) + Bytes("\0\1", 2)),
         "a move of its run-length data goes past the image"},
        {"unended.bmp", bmp(20, 20, 1, Bytes("\x14\x07\0\0", 4)),
         "its run-length data ends before the image does"},
        {"colours.bmp", bmp(20, 20, 0, Bytes(400, '\x07'), 100000),
         "its palette declares 100000 colours, more than 256 that 8-bit pixels can index"},
        {"past.pcx",
         pcx(20, 20,
             [] {  // seven runs of 63: past 400
                 Bytes runs;
                 for (int k = 0; k < 7; ++k) {
                     runs += "\xff\x07";
                 }
                 return runs;
             }()),
         "a run of its run-length data goes past the end of the image"},
        {"nopalette.pcx", pcx(20, 20, Bytes(20, '\xd4')).substr(0, 128 + 20 + 100),
         "its 256-colour palette at the end is missing or cut short"},
        {"past.tga", tga(9, 0, 256, 20, 20, Bytes("\xff\x05\xff\x05\xff\x05\xff\x05", 8)),
         "a packet of its run-length data goes past the end of the image"},
        {"map.tga", tga(1, 0, 65535, 20, 20, ""),
         "its colour map declares entries up to 65535, more than 8-bit pixels can index"},
        {"index.tga", tga(1, 0, 16, 20, 20, Bytes(399, '\x03') + "\xc8"),
         "a pixel is index 200, outside its colour map of 16 entries from 0"},
        {"crossing.iff", ilbm(20, 20, true, ilbmCrossing), pastRow + "1"},
        {"crossing.lbm", ilbm(20, 20, true, Bytes("\xed\x07") + pbmCrossing, "PBM "),
         pastRow + "2"},
        {"unpadded.lbm", ilbm(21, 20, false, Bytes(21 * 20, '\x07'), "PBM "),
         "the file ends before the ILBM image does"},
        // Codes of 3-bit indexes into a table of 4 entries.
        {"index.gif",
         gifStart(20, 20) + Bytes("\x2c\0\0\0\0\x14\0\x14\0\0", 10) +
             lzwOf(std::vector<int>(400, 6), 3) + ";",
         "pixel (row 1, column 1) is index 6, past the end of the palette of 4 entries"},
    };
    for (const Case& c : cases) {
        expectRefused(dir, c.name, c.bytes, c.why);
        // The program itself, where most of these come through the images
        // module, refuses them the same way.
        const ToolResult run = runZebo({"convert", dir.file(c.name), dir.file("out.txt")});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "zebo: " + dir.file(c.name) + ": " + c.why + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.txt")));
    }
}

TEST(ImageBadInput, AGifOfTenThousandFramesGivesItsFirstInBoundedMemory) {
    ScratchDir dir;
    std::vector<int> first(400);
    for (int k = 0; k < 400; ++k) {
        first[static_cast<std::size_t>(k)] = k % 4;
    }
    Bytes gif = gifStart(20, 20) + gifFrame(20, 20, first);
    const Bytes later = gifFrame(20, 20, std::vector<int>(400, 2));
    for (int frame = 1; frame < 10000; ++frame) {
        gif += later;
    }
    writeFile(dir.file("many.gif"), gif + ";");
    ProcessOptions options;
    options.addressSpace_bytes = sanitized ? 0 : memoryLimit_bytes;
    const ToolResult result =
        runZebo({"convert", "--quiet", dir.file("many.gif"), dir.file("first.raw")}, options);
    ASSERT_EQ(result.status, 0) << result.err;
    // The table is black, white, aa0000 and 0000aa: read by colour, the
    // palette's colours 16, 15, 4 and 1.
    const int colours[] = {16, 15, 4, 1};
    Cells expected;
    for (int k = 0; k < 400; ++k) {
        expected.push_back(colours[k % 4]);
    }
    Cells cells;
    for (unsigned char byte : readFile(dir.file("first.raw"))) {
        cells.push_back(byte);
    }
    EXPECT_EQ(cells, expected);
}

}  // namespace
