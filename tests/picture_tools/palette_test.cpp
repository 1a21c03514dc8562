// zebo palette: each format's bytes as the format defines them, from the
// palette worked out in the test.
#include "support/play_session.h"
#include "tool_run.h"
#include "vga_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace testing_support;
using namespace tool_testing;

// The expected bytes are rebuilt here from the oracle's palette and compared with what the palette
// command writes, to a file or to standard output. expectedPalette turns a file extension into
// those bytes, and two tests compare whole outputs with it. The last test goes through the
// toolchain instead: it assembles the source the command wrote, links it with a small C program
// and compares the numbers printed.
std::string expectedPalette(const std::string& format) {
    std::string text;
    if (format == ".gpl") {
        text = "GIMP Palette\nName: VGA\nColumns: 16\n#\n";
    } else if (format == ".pal") {
        text = "JASC-PAL\r\n0100\r\n256\r\n";
    }
    for (int i = 0; i < 256; ++i) {
        // The .bin and .act forms share one layout of raw triples and differ only here: .bin takes
        // the components as the palette has them, .act the widened ones.
        const Colour c = format == ".bin" ? vgaPalette()[i] : widenedEntry(i);
        char line[64];
        if (format == ".gpl") {
            std::snprintf(line, sizeof line, "%3d %3d %3d\tIndex %d\n", c.red, c.green, c.blue, i);
            text += line;
        } else if (format == ".pal") {
            text += std::to_string(c.red) + " " + std::to_string(c.green) + " " +
                    std::to_string(c.blue) + "\r\n";
        } else if (format == ".hex") {
            std::snprintf(line, sizeof line, "%02x%02x%02x\n", c.red, c.green, c.blue);
            text += line;
        } else {
            // An initializer list appends exactly three chars, so a component of 0 goes in as a
            // byte and does not end the text.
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
        // The size is checked against a fixed number, apart from expectedPalette: 256 entries of 3
        // bytes, with no header or trailer.
        if (std::string(format) == ".act" || std::string(format) == ".bin") {
            EXPECT_EQ(bytes.size(), 768u);
        }
    }
}

TEST(Palette, ToNamesTheFormatForStandardOutput) {
    // The output name "-" has no extension to tell the format by, so --to has to.
    const ToolResult result = runZebo({"palette", "--to", "hex", "-"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, expectedPalette(".hex"));
}

// The palette as data for a program: assembled by NASM or the GNU
// assembler and linked into a C program that prints its 768 values.
TEST(Palette, AssemblyLinksIntoAProgramThatPrintsThePalette) {
    // The last argument must be the output's bare file name, the same as source; label is the
    // symbol that the C program declares.
    struct Case {
        std::vector<std::string> arguments;  // after zebo palette
        std::string source;
        std::string label;
        std::string assembler;
    };
    const Case cases[] = {
        {{"vga.asm"}, "vga.asm", "vga", "nasm -f elf64"},
        {{"--name", "colours", "vga.inc"}, "vga.inc", "colours", "nasm -f elf64"},
        {{"vga.s"}, "vga.s", "vga", "as"},
        {{"--to", "gas", "--name", "class_", "colours.txt"}, "colours.txt", "class_", "as"},
    };
    std::string expected;
    for (const Colour& c : vgaPalette()) {
        expected += std::to_string(c.red) + "\n" + std::to_string(c.green) + "\n" +
                    std::to_string(c.blue) + "\n";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        ScratchDir dir;
        std::vector<std::string> arguments = {"palette"};
        // Only the last argument gets the scratch directory in front: of --to gas --name class_
        // colours.txt, the first four pass unchanged.
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end() - 1);
        arguments.push_back(dir.file(c.arguments.back()));
        const ToolResult result = runTool(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        ASSERT_EQ(
            std::system(
                (c.assembler + " -o " + dir.file("vga.o") + " " + dir.file(c.source)).c_str()),
            0);
        // The program refers to the array by its label, so linking succeeds only if the assembled
        // object exports that symbol.
        writeFile(dir.file("main.c"), "#include <stdio.h>\nextern const unsigned char " + c.label +
                                          "[768];\nint main(void) {\n    int i;\n    for (i = 0; "
                                          "i < 768; ++i) printf(\"%d\\n\", " +
                                          c.label + "[i]);\n    return 0;\n}\n");
        // Compiler and linker warnings count as failures, and the && gives one status for both
        // linking and running.
        ASSERT_EQ(std::system(("gcc -Wall -Werror -Wl,--fatal-warnings -o " + dir.file("show") +
                               " " + dir.file("main.c") + " " + dir.file("vga.o") + " && " +
                               dir.file("show") + " > " + dir.file("shown"))
                                  .c_str()),
                  0);
        EXPECT_EQ(readFile(dir.file("shown")), expected);
    }
}

}  // namespace
