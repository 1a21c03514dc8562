// zebo check on the cases of the picture-file format: the exact lines and
// the exit status, with the editor's own report texts for what stops an
// open.
#include "support/play_session.h"
#include "tool_run.h"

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
        file += k % 20 != 0 ? "," : "\r\n";
    }
    return file;
}

// count numbers 5 on one line, separated by commas.
std::string oneLine(int count) {
    std::string line = "5";
    for (int k = 1; k < count; ++k) {
        line += ",5";
    }
    return line + "\r\n";
}

std::string firstLine(const std::string& file) {
    return file.substr(0, file.find("\r\n") + 2);
}

std::string withoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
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
        ScratchDir dir;
        const std::string name = dir.file("pic.txt");
        writeFile(name, c.content);
        const ToolResult result = runTool({"check", name});
        std::string expected = c.lines;
        for (std::size_t at; (at = expected.find("NAME")) != std::string::npos;) {
            expected.replace(at, 4, name);
        }
        EXPECT_EQ(result.out, expected);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, c.status);
    }
}

TEST(Check, TheMendItGivesForBareLineFeedsRestoresTheSavedFile) {
    ScratchDir dir;
    const std::string name = dir.file("unix.txt");
    const std::string saved = savedFile(Cells(400, 3));
    writeFile(name, withoutCarriageReturns(saved));
    const std::string out = runTool({"check", name}).out;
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

TEST(Check, FilesThatCannotBeOpenedGetTheEditorsReport) {
    ScratchDir dir;
    const ToolResult result =
        runTool({"check", dir.file("missing.txt"), dir.path().string(), dir.file("no/such.txt")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, dir.file("missing.txt") + ": File not found\n" + dir.path().string() +
                              ": Path/File access error\n" + dir.file("no/such.txt") +
                              ": Path not found\n");
}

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

}  // namespace
