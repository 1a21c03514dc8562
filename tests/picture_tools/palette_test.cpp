// zebo palette: each format's bytes as the format defines them, from the
// palette worked out in the test.
#include "support/play_session.h"
#include "tool_run.h"
#include "vga_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace testing_support;
using namespace tool_testing;

// Builds the expected text or bytes of a palette file for each format and compares them with what
// the tool writes to a file or to standard output. The format string is the file's extension with
// its dot, so one value picks both the expected layout and the tool's output path.
std::string expectedPalette(const std::string& format) {
    std::string text;
    if (format == ".gpl") {
        text = "GIMP Palette\nName: VGA\nColumns: 16\n#\n";
    } else if (format == ".pal") {
        text = "JASC-PAL\r\n0100\r\n256\r\n";
    }
    for (int i = 0; i < 256; ++i) {
        // .bin holds the VGA values as they are; the other formats hold them widened to 8 bits.
        const Colour c = format == ".bin" ? vgaPalette()[i] : widenedEntry(i);
        char line[64];
        if (format == ".gpl") {
            // Numbers are padded to three places: entry 1, (0, 0, 170), gives "  0   0 170", a tab
            // and "Index 1".
            std::snprintf(line, sizeof line, "%3d %3d %3d\tIndex %d\n", c.red, c.green, c.blue, i);
            text += line;
        } else if (format == ".pal") {
            text += std::to_string(c.red) + " " + std::to_string(c.green) + " " +
                    std::to_string(c.blue) + "\r\n";
        } else if (format == ".hex") {
            std::snprintf(line, sizeof line, "%02x%02x%02x\n", c.red, c.green, c.blue);
            text += line;
        } else {
            // .act and .bin share this layout: three bytes an entry and no header.
            text +=
                {static_cast<char>(c.red), static_cast<char>(c.green), static_cast<char>(c.blue)};
        }
    }
    return text;
}

TEST(Palette, EveryFormatHoldsAllEntriesInIndexOrder) {
    for (const char* format : {".gpl", ".pal", ".hex", ".act", ".bin"}) {
        SCOPED_TRACE(format);
        ScratchDir dir;
        const std::string path = dir.file(std::string("vga") + format);
        const ToolResult result = runTool({"palette", path});
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string bytes = readFile(path);
        EXPECT_EQ(bytes, expectedPalette(format));
        // 256 entries of three bytes; this check does not rest on expectedPalette.
        if (std::string(format) == ".act" || std::string(format) == ".bin") {
            EXPECT_EQ(bytes.size(), 768u);
        }
    }
}

TEST(Palette, ToNamesTheFormatForStandardOutput) {
    // Standard output has no extension to take a format from, so --to names it.
    const ToolResult result = runZebo({"palette", "--to", "hex", "-"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, expectedPalette(".hex"));
}

}  // namespace
