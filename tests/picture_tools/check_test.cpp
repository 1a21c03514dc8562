// zebo check on the cases of the picture-file format: the exact lines and
// the exit status, with the editor's own report texts for what stops an
// open, and for a file with an image's name, the editor's own reading of
// an image (by the name's extension, as its open goes).
#include "png_fixture.h"
#include "support/play_session.h"
#include "tool_run.h"
#include "vga_oracle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace testing_support;
using namespace tool_testing;

// A saved picture of zeros with one item's text replaced (item from 1).
std::string savedWith(int item, const std::string& text) {
    std::string file;
    for (int k = 1; k <= 400; ++k) {
        file += k == item ? text : " 0 ";
        // Every twentieth item ends its line instead of taking a comma, which gives 20 rows of 20.
        // Item 37 is thus in row 2, column 17: 36 / 20 = 1 and 36 % 20 = 16, each counted from 1.
        file += k % 20 != 0 ? "," : "\r\n";
    }
    return file;
}

// count numbers 5 on one line, separated by commas.
std::string oneLine(int count) {
    std::string line = "5";
    // The first number is already in the string, so the loop starts at 1 and adds count - 1 more.
    for (int k = 1; k < count; ++k) {
        line += ",5";
    }
    return line + "\r\n";
}

std::string firstLine(const std::string& file) {
    // The 2 keeps the line end in the result. The file must contain one: npos + 2 would wrap round
    // to 1 and leave a single character.
    return file.substr(0, file.find("\r\n") + 2);
}

// The text is taken by value, so the caller's string keeps its carriage returns and can still be
// compared later.
std::string withoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

// check of one file named file holding content: exactly lines on its
// output ("NAME" standing for the file's full name), nothing on its errors,
// and the status.
void expectCheckSays(const std::string& file, const std::string& content, int status,
                     const std::string& lines) {
    ScratchDir dir;
    const std::string name = dir.file(file);
    writeFile(name, content);
    const ToolResult result = runTool({"check", name});
    std::string expected = lines;
    for (std::size_t at; (at = expected.find("NAME")) != std::string::npos;) {
        expected.replace(at, 4, name);
    }
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, status);
}

TEST(Check, ReportsEachFileAsTheEditorWouldOpenIt) {
    struct Case {
        const char* name;
        std::string content;
        int status;
        std::string lines;  // "NAME" stands for the file's name
    };
    const std::string bareLineFeeds =
        "NAME: warning: 20 line ends are a bare line feed (the first ends line 1); a line feed "
        "without a carriage return does not end an item, and after a blank the editor reads it "
        "as an item of its own, a 0, so the values after it open shifted with no error; mend it "
        "with unix2dos or "
        "sed -i 's/\\r*$/\\r/' NAME\n";
    const Case cases[] = {
        {"a saved picture", savedFile(Cells(400, 7)), 0, "NAME: ok\n"},
        {"400 numbers on one line", oneLine(400), 0, "NAME: ok\n"},
        {"more than 400 items", savedFile(Cells(400, 1)) + " 5 , 300 ", 0, "NAME: ok\n"},
        {"399 numbers", oneLine(399), 1,
         "NAME: item 400 (row 20, column 20): Input past end of file\n"},
        {"an empty file", "", 1, "NAME: item 1 (row 1, column 1): Input past end of file\n"},
        {"300", savedWith(37, " 300 "), 1,
         "NAME: item 37 (row 2, column 17): Illegal function call\n"},
        {"-1", savedWith(400, "-1 "), 1,
         "NAME: item 400 (row 20, column 20): Illegal function call\n"},
        {"40000", savedWith(2, " 40000 "), 1, "NAME: item 2 (row 1, column 2): Overflow\n"},
        {"1E39", savedWith(21, " 1E39 "), 1, "NAME: item 21 (row 2, column 1): Overflow\n"},
        {"5.5%", savedWith(3, " 5.5% "), 1, "NAME: item 3 (row 1, column 3): Type mismatch\n"},
        {"2.5", savedWith(5, " 2.5 "), 0,
         "NAME: warning: item 5 (row 1, column 5): 2.5 shows as colour 2\nNAME: ok\n"},
        {"-.4", savedWith(6, "-.4 "), 0,
         "NAME: warning: item 6 (row 1, column 6): -.4 shows as colour 0\nNAME: ok\n"},
        {"250", savedWith(20, " 250 "), 0,
         "NAME: warning: item 20 (row 1, column 20): colour 250 cannot be picked with Enter, "
         "which takes 1 to 247\nNAME: ok\n"},
        {"a warning, then a failure", firstLine(savedWith(1, " 1.5 ")), 1,
         "NAME: warning: item 1 (row 1, column 1): 1.5 shows as colour 2\n"
         "NAME: item 21 (row 2, column 1): Input past end of file\n"},
        {"bare line feeds", withoutCarriageReturns(savedFile(Cells(400, 3))), 0,
         bareLineFeeds + "NAME: ok\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectCheckSays("pic.txt", c.content, c.status, c.lines);
    }
}

// Runs the command that the warning prints, so the advice is tested and not just its wording.
TEST(Check, TheMendItGivesForBareLineFeedsRestoresTheSavedFile) {
    ScratchDir dir;
    const std::string name = dir.file("unix.txt");
    const std::string saved = savedFile(Cells(400, 3));
    writeFile(name, withoutCarriageReturns(saved));
    const std::string out = runTool({"check", name}).out;
    // The pattern takes any carriage returns already at the line's end and puts back exactly one,
    // so a line that is already right is not given a second. The path goes to the shell unquoted
    // and must match the tool's text exactly.
    const std::string mend = "sed -i 's/\\r*$/\\r/' " + name;
    ASSERT_NE(out.find(mend), std::string::npos) << out;
    ASSERT_EQ(std::system(mend.c_str()), 0);
    EXPECT_EQ(readFile(name), saved);
    EXPECT_EQ(runTool({"check", name}).out, name + ": ok\n");
}

// A file larger than what a tool reads of it at once: the reading goes on
// from the file, so 2 MiB of blanks before the items (which an item skips)
// and 2 MiB of bare line feeds after the 400th (which is never read, but
// check counts them all) come out as the editor's open and check's rule
// say.
TEST(Check, AFileLargerThanItsFirstReadIsReadToItsEnd) {
    ScratchDir dir;
    const std::string before = dir.file("blanks-first.txt");
    writeFile(before, std::string(2 * 1024 * 1024, ' ') + savedFile(Cells(400, 9)));
    const std::string after = dir.file("line-feeds-after.txt");
    writeFile(after, savedFile(Cells(400, 9)) + std::string(2 * 1024 * 1024, '\n'));

    EXPECT_EQ(runTool({"check", before}).out, before + ": ok\n");
    ASSERT_EQ(runTool({"convert", before, dir.file("picture.raw")}).status, 0);
    EXPECT_EQ(readFile(dir.file("picture.raw")), std::string(400, '\x09'));
    const std::string warned = runTool({"check", after}).out;
    EXPECT_NE(
        warned.find(": warning: 2097152 line ends are a bare line feed (the first ends line 21)"),
        std::string::npos)
        << warned;
}

// All three reports are expected on standard output, where check also puts its verdicts. A missing
// file in an existing directory and a file in a missing directory get different texts.
TEST(Check, FilesThatCannotBeOpenedGetTheEditorsReport) {
    ScratchDir dir;
    const ToolResult result =
        runTool({"check", dir.file("missing.txt"), dir.path().string(), dir.file("no/such.txt")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, dir.file("missing.txt") + ": File not found\n" + dir.path().string() +
                              ": Path/File access error\n" + dir.file("no/such.txt") +
                              ": Path not found\n");
}

// The same two files are checked twice, so the option alone makes the difference. With --strict
// the warning is still printed, but the count of warnings takes the place of the ok line.
TEST(Check, StrictFailsAFileWithWarnings) {
    ScratchDir dir;
    writeFile(dir.file("good.txt"), savedFile(Cells(400, 1)));
    writeFile(dir.file("odd.txt"), savedWith(1, " 2.5 "));
    const ToolResult plain = runTool({"check", dir.file("good.txt"), dir.file("odd.txt")});
    EXPECT_EQ(plain.status, 0);
    const ToolResult strict =
        runTool({"check", "--strict", dir.file("good.txt"), dir.file("odd.txt")});
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(strict.out, dir.file("good.txt") + ": ok\n" + dir.file("odd.txt") +
                              ": warning: item 1 (row 1, column 1): 2.5 shows as colour 2\n" +
                              dir.file("odd.txt") + ": 1 warning (--strict)\n");
}

// The bad file comes first on purpose: check() calls checkPicture before it combines the results,
// so an earlier failure does not skip the files after it.
TEST(Check, OneBadFileFailsTheRunButEveryFileIsChecked) {
    ScratchDir dir;
    writeFile(dir.file("a.txt"), "");
    writeFile(dir.file("b.txt"), savedFile(Cells(400, 1)));
    const ToolResult result = runTool({"check", dir.file("a.txt"), dir.file("b.txt")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, dir.file("a.txt") +
                              ": item 1 (row 1, column 1): Input past end of file\n" +
                              dir.file("b.txt") + ": ok\n");
}

// An indexed 20 x 20 PNG of colour 9 on the VGA palette (widened as
// (v << 2) | (v >> 4)): read by index, nothing approximated.
PngSpec vgaIndexed(int size) {
    PngSpec spec;
    spec.width = spec.height = size;
    spec.colourType = PNG_COLOR_TYPE_PALETTE;
    for (int i = 0; i < 256; ++i) {
        const Colour c = widenedEntry(i);
        spec.palette.push_back({static_cast<png_byte>(c.red), static_cast<png_byte>(c.green),
                                static_cast<png_byte>(c.blue)});
    }
    spec.samples.assign(static_cast<std::size_t>(size) * size, 9);
    return spec;
}

// The text after "zebo: NAME: " of the editor's one line about the file,
// when its open of name says one.
std::string editorSays(const std::string& err, const std::string& name) {
    const std::string head = "zebo: " + name + ": ";
    const std::size_t at = err.find(head);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t from = at + head.size();
    return err.substr(from, err.find('\n', from) - from);
}

// The file channel reads a name with an image's extension as an image
// when its bytes are one: check must judge it so too, not as picture text
// (which a PNG is not: its eighth byte, 26, ends it after one item).
TEST(Check, AnImageNameIsCheckedAsTheEditorsOpenReadsIt) {
    struct Case {
        const char* name;
        const char* file;
        std::string content;
        int status;
        std::string lines;  // "NAME" stands for the file's name
    };
    const Case cases[] = {
        {"an indexed PNG of the VGA palette", "idx.png", pngBytes(vgaIndexed(20)), 0, "NAME: ok\n"},
        {"its extension in capitals", "IDX.PNG", pngBytes(vgaIndexed(20)), 0, "NAME: ok\n"},
        {"an enlarged one", "big.png", pngBytes(vgaIndexed(60)), 0, "NAME: ok\n"},
        {"a 16 x 16 PNG", "small.png", pngBytes(vgaIndexed(16)), 1,
         "NAME: the image is 16 x 16; a picture is 20 x 20, or 20N x 20N made of N x N blocks "
         "(N up to 64)\n"},
        {"picture text with an image's name", "text.png", savedFile(Cells(400, 7)), 0,
         "NAME: ok\n"},
        {"picture text with an image's name, larger than a first read", "blanks.gif",
         std::string(2 * 1024 * 1024, ' ') + savedFile(Cells(400, 7)), 0, "NAME: ok\n"},
        {"a PNG without an image's name", "idx.txt", pngBytes(vgaIndexed(20)), 1,
         "NAME: item 2 (row 1, column 2): Input past end of file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectCheckSays(c.file, c.content, c.status, c.lines);
    }
}

// What the editor says beside an open of an image, check says in its own
// lines: why one holds no picture, and, as a warning (which --strict
// counts), what reading one by colour approximated.
TEST(Check, SaysOfAnImageWhatTheEditorsOpenSays) {
    ScratchDir dir;
    const std::string small = dir.file("small.png");
    writePng(small, vgaIndexed(16));
    const std::string orange = dir.file("orange.png");
    writePng(orange, rgbaSpec(20, 20, 250, 140, 10, 255));

    const std::string why = editorSays(play(openKeys(small), dir).err, small);
    EXPECT_NE(why.find("16 x 16"), std::string::npos) << why;
    const ToolResult refused = runTool({"check", small});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, small + ": " + why + "\n");

    const PlayResult opened = play(openKeys(orange), dir);
    EXPECT_EQ(opened.status, 3) << opened.out;
    const std::string approximated = editorSays(opened.err, orange);
    EXPECT_EQ(approximated.find("approximated 400 of 400 pixels by oklab distance"), 0u)
        << approximated;
    const ToolResult warned = runTool({"check", orange});
    EXPECT_EQ(warned.status, 0);
    EXPECT_EQ(warned.out, orange + ": warning: " + approximated + "\n" + orange + ": ok\n");
    const ToolResult strict = runTool({"check", "--strict", orange});
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(strict.out,
              orange + ": warning: " + approximated + "\n" + orange + ": 1 warning (--strict)\n");
}

}  // namespace
