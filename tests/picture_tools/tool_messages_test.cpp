// What the tools say and when: convert warns as check does, --quiet leaves
// warnings and notes out, --to names the format whatever the output's name,
// every subcommand answers --help, file names never reach the terminal with
// their control bytes, running out of memory is a failure, and a batch's
// outputs are on disk when it ends.
#include "png_fixture.h"
#include "support/play_session.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace testing_support;
using namespace tool_testing;
namespace fs = std::filesystem;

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

// A picture file of 1s whose first item is 2.5 and second 250, which open
// as colours 2 and 250; and the same with its last line ended by a bare
// line feed.
std::string surprisingPicture() {
    Cells cells(400, 1);
    cells[1] = 250;
    std::string text = savedFile(cells);
    text.replace(text.find(" 1 "), 3, " 2.5 ");
    return text;
}

std::string withBareLineFeed(std::string text) {
    text.replace(text.size() - 2, 2, "\n");
    return text;
}

TEST(ConvertWarnings, ConvertSaysOnStandardErrorWhatCheckWarnsOf) {
    ScratchDir dir;
    const std::string p = dir.file("p.txt");
    writeFile(p, withBareLineFeed(surprisingPicture()));
    const ToolResult checked = runTool({"check", p});
    ASSERT_EQ(checked.status, 0);
    const std::string warning1 = p + ": warning: item 1 (row 1, column 1): 2.5 shows as colour 2\n";
    const std::string warning2 = p +
                                 ": warning: item 2 (row 1, column 2): colour 250 cannot be picked "
                                 "with Enter, which takes 1 to 247\n";
    const std::string bare =
        p + ": warning: 1 line end is a bare line feed (the first ends line 20)";
    EXPECT_EQ(checked.out.find(warning1 + warning2 + bare), 0u) << checked.out;

    struct Case {
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {{"convert", p, dir.file("out.png")}},
        {{"convert", "--to", "raw", "-o", dir.file("batch"), p}},
        {{"sheet", "-o", dir.file("sheet.png"), p}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        const ToolResult result = runTool(c.arguments);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err.find("zebo: " + warning1 + "zebo: " + warning2 + "zebo: " + bare), 0u)
            << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 3);
    }
    // A picture without surprises converts in silence.
    writeFile(dir.file("plain.txt"), savedFile(Cells(400, 7)));
    EXPECT_EQ(runTool({"convert", dir.file("plain.txt"), dir.file("plain.png")}).err, "");
}

TEST(ConvertWarnings, QuietLeavesOutWarningsAndApproximationNotes) {
    ScratchDir dir;
    writeFile(dir.file("p.txt"), surprisingPicture());
    // Orange, which no palette colour is exactly: approximated.
    writePng(dir.file("orange.png"), rgbaSpec(20, 20, 250, 140, 10, 255));
    writePng(dir.file("sheet.png"), rgbaSpec(40, 20, 250, 140, 10, 255));
    struct Case {
        std::vector<std::string> arguments;
        std::string noisyStart;  // what the same without --quiet says first
    };
    const Case cases[] = {
        {{"convert", dir.file("p.txt"), dir.file("p.png")},
         "zebo: " + dir.file("p.txt") + ": warning: "},
        {{"convert", dir.file("orange.png"), dir.file("o.txt")},
         "zebo: " + dir.file("orange.png") + ": approximated 400 of 400 pixels by oklab distance"},
        {{"convert", "--to", "c", "-o", dir.file("c"), dir.file("p.txt"), dir.file("orange.png")},
         "zebo: " + dir.file("p.txt") + ": warning: "},
        {{"sheet", "-o", dir.file("s.png"), dir.file("orange.png")},
         "zebo: " + dir.file("orange.png") + ": approximated 400 of 400 pixels"},
        {{"slice", "-o", dir.file("cut"), dir.file("sheet.png")},
         "zebo: " + dir.file("sheet.png") + ": approximated 800 of 800 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.noisyStart);
        const ToolResult noisy = runTool(c.arguments);
        EXPECT_EQ(noisy.status, 0) << noisy.err;
        EXPECT_EQ(noisy.err.find(c.noisyStart), 0u) << noisy.err;
        std::vector<std::string> quiet = c.arguments;
        quiet.insert(quiet.begin() + 1, "--quiet");
        const ToolResult result = runTool(quiet);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
    }
    // Failures are still said.
    const ToolResult failed =
        runTool({"convert", "--quiet", dir.file("none.txt"), dir.file("none.png")});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "zebo: " + dir.file("none.txt") + ": File not found\n");
}

TEST(ConvertFormats, ToNamesTheOutputsFormatWhateverItsName) {
    ScratchDir dir;
    const Cells cells(400, 42);
    writeFile(dir.file("p.txt"), savedFile(cells));
    struct Case {
        std::string format;
        std::string output;
        std::string expected;
    };
    const Case cases[] = {
        {"raw", "picture.txt", std::string(400, '\x2a')},
        {"picture", "picture.png", savedFile(cells)},
        {"raw", "no-extension", std::string(400, '\x2a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const ToolResult result =
            runTool({"convert", "--to", c.format, dir.file("p.txt"), dir.file(c.output)});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(readFile(dir.file(c.output)), c.expected);
    }
    const ToolResult png =
        runTool({"convert", "--to", "png", dir.file("p.txt"), dir.file("q.txt")});
    EXPECT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(readPng(dir.file("q.txt")).at(19, 19), 42);
}

TEST(Usage, EverySubcommandAnswersHelpWithStatusZero) {
    const std::vector<std::string> commands = {"convert", "check", "palette",
                                               "sheet",   "slice", "rescued"};
    for (const std::string& command : commands) {
        for (const std::vector<std::string>& after :
             std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"--bogus", "--help"}}) {
            SCOPED_TRACE(command + " " + after.back());
            std::vector<std::string> arguments = {command};
            arguments.insert(arguments.end(), after.begin(), after.end());
            const ToolResult result = runZebo(arguments);
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(result.out.find("Usage: zebo " + command), 0u) << result.out;
            EXPECT_EQ(result.err, "");
        }
    }
    // An argument that is no option is still a mistake.
    const ToolResult extra = runZebo({"rescued", "more"});
    EXPECT_EQ(extra.status, 2);
}

// Names with an escape sequence and a line feed: every message shows them
// as \xNN, the play host's way with tokens.
TEST(Messages, ControlBytesOfFileNamesAreShownEscaped) {
    ScratchDir dir;
    const std::string red = dir.file("bad\x1b[31m.txt");
    const std::string shownRed = dir.file("bad\\x1b[31m.txt");
    const std::string split = dir.file("a\nb.txt");
    const std::string shownSplit = dir.file("a\\x0ab.txt");
    writeFile(red, "");
    writeFile(split, withBareLineFeed(savedFile(Cells(400, 3))));
    writeFile(dir.file("p.txt"), savedFile(Cells(400, 3)));
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out, err;
    };
    const Case cases[] = {
        {{"check", red}, 1, shownRed + ": item 1 (row 1, column 1): Input past end of file\n", ""},
        {{"convert", "--to", "png", "-o", dir.file("out"), red},
         1,
         "",
         "zebo: " + shownRed + ": item 1 (row 1, column 1): Input past end of file\n"},
        {{"convert", red, dir.file("x.png")},
         1,
         "",
         "zebo: " + shownRed + ": item 1 (row 1, column 1): Input past end of file\n"},
        {{"sheet", "-o", dir.file("s.png"), red},
         1,
         "",
         "zebo: " + shownRed + ": item 1 (row 1, column 1): Input past end of file\nzebo: " +
             dir.file("s.png") + ": not written, since a picture failed\n"},
        {{"convert", split, split},
         2,
         "",
         "zebo: the output " + shownSplit + " is one of the inputs\nTry 'zebo convert --help'.\n"},
        {{"convert\x1b[2J"},
         2,
         "",
         "zebo: unknown command convert\\x1b[2J\nTry 'zebo convert\\x1b[2J --help'.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        const ToolResult result = runTool(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
    // The mend that check proposes names the file in a form a shell takes
    // back, without the raw bytes.
    const ToolResult bare = runTool({"check", split});
    EXPECT_EQ(std::count(bare.out.begin(), bare.out.end(), '\n'), 2) << bare.out;
    EXPECT_NE(bare.out.find("sed -i 's/\\r*$/\\r/' $'" + shownSplit + "'\n"), std::string::npos)
        << bare.out;
}

// A limit on the address space from too small to start the program up to
// well past what it needs to start: every run either cannot start, or ends
// with "zebo: out of memory" on standard error, status 1, nothing on
// standard output and no file; or it gets past the point that needs the
// memory.
TEST(OutOfMemory, AToolOutOfMemoryFailsAndSaysSo) {
    if (sanitized) {
        GTEST_SKIP() << "the sanitizer's own reservations need more than any such limit";
    }
    ScratchDir dir;
    // An interlaced sheet, which is read whole before it is cut: 16 MB.
    PngSpec spec;
    spec.width = 4000;
    spec.height = 4000;
    spec.colourType = PNG_COLOR_TYPE_GRAY;
    spec.interlaced = true;
    spec.samples.assign(static_cast<std::size_t>(spec.width) * spec.height, 255);
    writePng(dir.file("sheet.png"), spec);
    // The pictures' folder cannot be made: a run that read the sheet stops
    // there at once.
    writeFile(dir.file("file"), "");
    writeFile(dir.file("p.txt"), savedFile(Cells(400, 9)));
    int outOfMemory = 0;
    for (long limit_mb = 16; limit_mb <= 96; limit_mb += 2) {
        SCOPED_TRACE(limit_mb);
        ProcessOptions options;
        options.addressSpace_bytes = limit_mb * 1024 * 1024;
        const ToolResult result =
            runZebo({"slice", "-o", dir.file("file/cut"), dir.file("sheet.png")}, options);
        const bool started = result.status != 127 && result.signal == 0;
        if (started && result.err == "zebo: out of memory\n") {
            ++outOfMemory;
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.out, "");
        } else if (started) {
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err.find("zebo: " + dir.file("file/cut") + ": "), 0u) << result.err;
        }
        // A sheet on standard output: out of memory, not a byte of it.
        const ToolResult sheet =
            runZebo({"sheet", "--scale", "64", "-o", "-", dir.file("p.txt")}, options);
        if (sheet.status != 127 && sheet.signal == 0) {
            if (sheet.status == 0) {
                EXPECT_EQ(readPngBytes(sheet.out).width, 1280u);
                EXPECT_EQ(sheet.err, "");
            } else {
                EXPECT_EQ(sheet.status, 1);
                EXPECT_EQ(sheet.err, "zebo: out of memory\n");
                EXPECT_EQ(sheet.out, "");
            }
        }
    }
    EXPECT_GT(outOfMemory, 0);
    EXPECT_EQ(filesIn(dir.path()).size(), 3u);
}

// The sync calls and renames of a batch that replaces its outputs, as
// strace sees them: the outputs are on disk once it has ended, by a sync
// begun after the last of them is in place, and not by one for each. A
// big batch begins a sync of its own on the way, which must not stand in
// for that closing one.
TEST(BatchDurability, TheOutputsAreSyncedOnceAfterTheLastIsWritten) {
    if (std::system("strace -f -o /dev/null true 2>/dev/null") != 0) {
        GTEST_SKIP() << "strace cannot trace programs here";
    }
    for (const int outputs : {10, 300}) {
        SCOPED_TRACE(outputs);
        ScratchDir dir;
        // The leak check of a sanitizer build cannot run under a tracer (it
        // traces the process itself) and would fail the run: off for this one.
        std::vector<std::string> arguments = {
            "env",
            "ASAN_OPTIONS=detect_leaks=0",
            "strace",
            "-f",
            "-qq",
            "-o",
            dir.file("trace"),
            "-e",
            "trace=fsync,fdatasync,syncfs,sync,rename,renameat,renameat2,linkat",
            zeboBinary(),
            "convert",
            "--to",
            "png",
            "-o",
            dir.file("out")};
        fs::create_directory(dir.file("out"));
        for (int n = 0; n < outputs; ++n) {
            const std::string name = "p" + std::to_string(n);
            writeFile(dir.file(name + ".txt"), savedFile(Cells(400, n % 248)));
            writeFile(dir.file("out/" + name + ".png"), "old");
            arguments.push_back(dir.file(name + ".txt"));
        }
        std::string command;
        for (const std::string& word : arguments) {
            command += "'" + word + "' ";
        }
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream trace(dir.file("trace"));
        // With several threads traced, a call that another one interrupts
        // shows as "<unfinished ...>" and then "<... resumed>": a sync that
        // only ends after the last rename began before it.
        int syncs = 0, renames = 0, syncsAfterLastRename = 0;
        for (std::string line; std::getline(trace, line);) {
            if (line.find("sync") != std::string::npos && line.find(" = 0") != std::string::npos) {
                ++syncs;
                if (line.find("resumed") == std::string::npos) {
                    ++syncsAfterLastRename;
                }
            } else if (line.find("rename") != std::string::npos ||
                       line.find("linkat(") != std::string::npos ||
                       line.find("linkat resumed") != std::string::npos) {
                ++renames;
                syncsAfterLastRename = 0;
            }
        }
        EXPECT_GE(renames, outputs);
        EXPECT_GE(syncsAfterLastRename, 1);
        EXPECT_LT(syncs, outputs);
        for (int n = 0; n < outputs; ++n) {
            EXPECT_EQ(readPng(dir.file("out/p" + std::to_string(n) + ".png")).at(0, 0), n % 248);
        }
    }
}

}  // namespace
