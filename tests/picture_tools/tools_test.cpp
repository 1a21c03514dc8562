// The subcommands as a build uses them: batches that go on past a failed
// input, standard input and output, usage errors that do nothing, help,
// and an interrupt that removes what was half done.
#include "png_fixture.h"
#include "support/play_session.h"
#include "tool_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

// Runs zebo's picture subcommands as processes and compares exit status, both output streams and
// the files left in a scratch directory. Pictures come from numbered() through savedFile(), so an
// output's colour tells which input it was made from. The statuses form one scheme: 0 for success,
// 1 when an input of a batch failed, 2 for a usage error, which must leave the disk as it was.
// Most runs go through runTool or runZebo and are over when these return; the interrupt test needs
// the process id while the tool still runs, so it spawns the binary itself and hands it environ.
extern char** environ;

namespace {

using namespace testing_support;
using namespace tool_testing;
namespace fs = std::filesystem;

// 400 cells are the 20 by 20 picture, all in colour n. A batch that mixed up its inputs would show
// the wrong n in an output.
Cells numbered(int n) {
    return Cells(400, n);
}

TEST(Batch, EveryInputGoesToTheDirectoryAndAFailureStopsNoOther) {
    ScratchDir dir;
    // The two bad inputs stand between the two good ones, so c.raw can only appear if the batch
    // went on after both. b.txt holds two numbers and fails at item 3; missing.txt is never
    // written.
    writeFile(dir.file("a.txt"), savedFile(numbered(1)));
    writeFile(dir.file("b.txt"), " 1 , 2 ");
    writeFile(dir.file("c.pic"), savedFile(numbered(3)));
    // Neither "out" nor "out/raw" exists yet, so the tool has to make both folders. Each output
    // takes its input's name with the extension replaced: a.txt becomes a.raw, c.pic becomes
    // c.raw.
    const ToolResult result =
        runTool({"convert", "--to", "raw", "-o", dir.file("out/raw"), dir.file("a.txt"),
                 dir.file("b.txt"), dir.file("missing.txt"), dir.file("c.pic")});
    EXPECT_EQ(result.status, 1);
    // Comparing the whole of standard error fixes the order of the messages as well as their text,
    // and shows that the good inputs add nothing to it.
    EXPECT_EQ(result.err, "zebo: " + dir.file("b.txt") +
                              ": item 3 (row 1, column 3): Input past end of file\n"
                              "zebo: " +
                              dir.file("missing.txt") + ": File not found\n");
    // A raw file is one byte per cell with no header: 400 bytes of value 1 for a.txt.
    EXPECT_EQ(readFile(dir.file("out/raw/a.raw")), std::string(400, '\x01'));
    EXPECT_EQ(readFile(dir.file("out/raw/c.raw")), std::string(400, '\x03'));
    // Two files and no more: the failed b.txt must not leave a started output behind.
    EXPECT_EQ(filesIn(dir.file("out/raw")).size(), 2u);
}

TEST(Batch, ManyInputsComeOutInOrder) {
    ScratchDir dir;
    std::vector<std::string> arguments = {"convert", "--to", "png",          "--scale",
                                          "2",       "-o",   dir.file("png")};
    std::string expectedErrors;
    // Inputs with n % 7 == 3 (3, 10, 17 and so on up to 59) are empty and fail, 9 of the 60.
    // Spread out like this, they show an error message or an output that has slipped to a
    // neighbour.
    for (int n = 0; n < 60; ++n) {
        const std::string name = dir.file("p" + std::to_string(n) + ".txt");
        writeFile(name, n % 7 == 3 ? "" : savedFile(numbered(n)));
        // The messages are gathered in input order, and the comparison below is exact. A tool that
        // worked on several inputs at once would still have to report them in this order.
        if (n % 7 == 3) {
            expectedErrors +=
                "zebo: " + name + ": item 1 (row 1, column 1): Input past end of file\n";
        }
        arguments.push_back(name);
    }
    const ToolResult result = runTool(arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, expectedErrors);
    for (int n = 0; n < 60; ++n) {
        // At --scale 2 the 20 cells become 40 pixels, so (39, 39) is the last pixel, in the
        // enlarged cell (20, 20). Its palette index has to be this input's n.
        if (n % 7 != 3) {
            const PngFile png = readPng(dir.file("png/p" + std::to_string(n) + ".png"));
            EXPECT_EQ(png.width, 40u);
            EXPECT_EQ(png.at(39, 39), n);
        }
    }
}

TEST(Batch, AnOutputThatIsAnInputIsAUsageErrorAndNothingIsWritten) {
    ScratchDir dir;
    const std::string picture = savedFile(numbered(5));
    writeFile(dir.file("a.txt"), picture);
    writeFile(dir.file("x.png"), "not touched");
    fs::create_directory(dir.file("sub"));
    writeFile(dir.file("sub/a.txt"), picture);
    // A hard link is the same file under a second name. Comparing path strings would miss it, so
    // the refusal has to rest on the identity of the file.
    fs::create_hard_link(dir.file("a.txt"), dir.file("link.txt"));
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Besides outputs named outright, these cover derived ones: --to picture turns a.txt into
    // a.txt in its own folder, and a.txt and sub/a.txt both become new/a.png. The clash has to be
    // found before the first write, or one input would already have replaced something.
    const Case cases[] = {
        {{"convert", dir.file("a.txt"), dir.file("a.txt")},
         "the output " + dir.file("a.txt") + " is one of the inputs"},
        {{"convert", dir.file("a.txt"), dir.file("link.txt")},
         "the output " + dir.file("link.txt") + " is one of the inputs"},
        {{"convert", "--to", "picture", "-o", dir.path().string(), dir.file("a.txt")},
         "the output " + dir.path().string() + "/a.txt is one of the inputs"},
        {{"convert", "--to", "png", "-o", dir.file("new"), dir.file("a.txt"),
          dir.file("sub/a.txt")},
         "two inputs would both be written to " + dir.file("new") + "/a.png"},
        {{"sheet", "-o", dir.file("a.txt"), dir.file("a.txt")},
         "the output " + dir.file("a.txt") + " is one of the inputs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ToolResult result = runTool(c.arguments);
        EXPECT_EQ(result.status, 2);
        // The first argument is the subcommand, so the hint must name that command's own help and
        // not the general one.
        EXPECT_EQ(result.err,
                  "zebo: " + c.message + "\nTry 'zebo " + c.arguments[0] + " --help'.\n");
    }
    // Reading the input back shows that it was not emptied on the way to the error. The missing
    // "new" shows that the names are checked before the output folder is made, and the count of 4
    // is that of the setup, so no temporary file was left either.
    EXPECT_EQ(readFile(dir.file("a.txt")), picture);
    EXPECT_FALSE(fs::exists(dir.file("new")));
    EXPECT_EQ(filesIn(dir.path()).size(), 4u);
}

TEST(StandardStreams, DashReadsStandardInputAndWritesStandardOutput) {
    ScratchDir dir;
    const Cells cells = numbered(77);
    writeFile(dir.file("p.txt"), savedFile(cells));
    // A run on named files supplies the reference for the streams, hence ASSERT: without it the
    // comparisons below would mean nothing.
    ASSERT_EQ(runTool({"convert", "--scale", "4", dir.file("p.txt"), dir.file("p.png")}).status, 0);
    const std::string png = readFile(dir.file("p.png"));

    ProcessOptions picture;
    picture.input = savedFile(cells);
    // The first dash is the input and the second the output. A dash has no extension to tell a
    // format by, so --to has to name it.
    const ToolResult toPng = runZebo({"convert", "--scale", "4", "--to", "png", "-", "-"}, picture);
    EXPECT_EQ(toPng.status, 0) << toPng.err;
    // Equal byte for byte to the file written above, which also shows that no message strays into
    // standard output.
    EXPECT_EQ(toPng.out, png);

    ProcessOptions pngInput;
    pngInput.input = png;
    // The PNG is 80 pixels wide at --scale 4, yet no scale is given here: the tool has to find the
    // enlargement itself to get back to 20 by 20 cells.
    const ToolResult toPicture = runZebo({"convert", "--to", "picture", "-", "-"}, pngInput);
    EXPECT_EQ(toPicture.status, 0) << toPicture.err;
    EXPECT_EQ(toPicture.out, savedFile(cells));

    // With a named output, --to can be left out even when the input is a dash: the .txt ending
    // chooses the picture format.
    const ToolResult named = runZebo({"convert", "-", dir.file("back.txt")}, pngInput);
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(readFile(dir.file("back.txt")), savedFile(cells));

    const ToolResult check = runZebo({"check", "-"}, picture);
    EXPECT_EQ(check.out, "-: ok\n");
}

TEST(Usage, MistakesOnTheCommandLineDoNothingAndSayWhy) {
    ScratchDir dir;
    writeFile(dir.file("p.txt"), savedFile(numbered(1)));
    // Only p.txt exists. The slice cases name out.png as their sheet although it is not there, so
    // they must be refused for their options before the file is looked for.
    const std::string p = dir.file("p.txt");
    const std::string out = dir.file("out.png");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"convert", "--bogus", p, out}, "unknown option --bogus"},
        {{"convert", "--scale", "0", p, out}, "--scale takes a whole number from 1 to 64, not 0"},
        {{"convert", "--scale", "65", p, out}, "--scale takes a whole number from 1 to 64, not 65"},
        {{"convert", "--scale=8x", p, out}, "--scale takes a whole number from 1 to 64, not 8x"},
        {{"convert", "--match", "cmyk", p, out}, "--match takes oklab, lab or rgb, not cmyk"},
        {{"convert", "--to", "tiff", p, out},
         "--to takes picture, png, gif, bmp, pcx, c, asm, gas, bas, raw or json, not tiff"},
        {{"convert", p}, "give INPUT OUTPUT, or --to FORMAT and the inputs"},
        {{"convert", p, dir.file("out.tiff")},
         "cannot tell the format of " + dir.file("out.tiff") + " from its name; give --to FORMAT"},
        {{"convert", "-o", dir.file("d"), p}, "-o DIR goes with --to FORMAT"},
        {{"convert", "--to", "png", "-o", dir.file("d"), "-"},
         "- (standard input) has no name for its output; convert it alone: zebo convert --to "
         "FORMAT - OUTPUT"},
        {{"convert", "--scale", "2", p, dir.file("out.c")},
         "--scale goes with PNG, GIF, BMP and PCX output"},
        {{"convert", "--name", "x", p, out}, "--name goes with C and assembly output"},
        {{"convert", "--name", "2x", p, dir.file("out.c")},
         "--name takes a C identifier (letters, digits and _, not a digit first, no keyword), "
         "not 2x"},
        {{"convert", "--name", "eax", p, dir.file("out.s")},
         "--name eax is a word that C, C++ or NASM keeps for itself; give another, such as eax_"},
        {{"convert", "--name", "__FILE__", p, dir.file("out.h")},
         "--name __FILE__ is a name that C and C++ keep for themselves (a double _, or _ and a "
         "capital letter first, or _ alone); give another, such as FILE_"},
        {{"convert", "--name", "_Hero", p, dir.file("out.asm")},
         "--name _Hero is a name that C and C++ keep for themselves (a double _, or _ and a "
         "capital letter first, or _ alone); give another, such as Hero"},
        {{"palette", "--name", "_", dir.file("vga.asm")},
         "--name _ is a name that C and C++ keep for themselves (a double _, or _ and a "
         "capital letter first, or _ alone); give another, such as picture"},
        {{"convert", "--name", "linux", p, dir.file("out.c")},
         "--name linux is a word that C, C++ or NASM keeps for itself; give another, such as "
         "linux_"},
        {{"palette", "--name", "vga", dir.file("vga.gpl")}, "--name goes with asm and gas output"},
        {{"convert", "--line", "65530", p, dir.file("out.bas")},
         "--line takes 0 or a line number up to 65529, not 65530"},
        {{"convert", "--line", "65000", "--step", "100", p, dir.file("out.bas")},
         "--line and --step number the 20th line beyond 65529"},
        {{"convert", "--to"}, "--to needs a value"},
        {{"check"}, "no picture file given"},
        {{"check", "--fast", p}, "unknown option --fast"},
        {{"palette", dir.file("vga.txt")},
         "cannot tell the palette format of " + dir.file("vga.txt") +
             " from its name (.gpl .pal .hex .act .bin .asm .inc .s); give --to"},
        {{"sheet", p}, "-o SHEET.png names the sheet"},
        {{"sheet", "--columns", "0", "-o", out, p}, "--columns takes a whole number from 1, not 0"},
        {{"slice", out, out}, "give one SHEET.png"},
        {{"convert", "--resize=bogus", p, out},
         "--resize takes nearest or smooth, or nothing, not bogus"},
        // A word after --resize that is neither nearest nor smooth is an
        // input, here one too many.
        {{"convert", "--resize", "bogus", p, out},
         "give INPUT OUTPUT, or --to FORMAT and the inputs"},
        {{"convert", "--fit", "stretch", p, out}, "--fit takes pad, not stretch"},
        {{"convert", "--crop", "3", p, out},
         "--crop takes X,Y, the window's top left pixel (whole numbers from 0), not 3"},
        {{"convert", "--crop", "-1,2", p, out},
         "--crop takes X,Y, the window's top left pixel (whole numbers from 0), not -1,2"},
        {{"convert", "--fit", "pad", "--resize", p, out}, "give one of --fit, --crop and --resize"},
        {{"convert", "--key", "12345", p, out},
         "--key takes a colour as RRGGBB (six hexadecimal digits), not 12345"},
        {{"convert", "--key", "#gg0000", p, out},
         "--key takes a colour as RRGGBB (six hexadecimal digits), not #gg0000"},
        {{"convert", "--dither", "--exact", p, out},
         "--exact refuses what --dither would approximate; give one of them"},
        {{"slice", "--tile", "16", out},
         "--tile takes W,H, a tile's width and height in pixels, not 16"},
        {{"slice", "--tile", "0,16", out},
         "--tile takes W,H, a tile's width and height in pixels, not 0,16"},
        {{"slice", "--tile", "16,16", out},
         "a tile of 16 x 16 is no picture of 20 x 20 (nor an enlarged one): give --fit pad, --crop "
         "X,Y or --resize"},
        {{"slice", "--scale", "2", "--tile", "40,40", out},
         "give one of --scale, --tile and --data"},
        {{"slice", "--resize", out},
         "--fit, --crop and --resize go with --tile W,H or --data JSON"},
        {{"slice", "--data", "-", out}, "--data takes a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ToolResult result = runTool(c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err,
                  "zebo: " + c.message + "\nTry 'zebo " + c.arguments[0] + " --help'.\n");
        // Nothing may go to standard output, where a pipeline would take an error text for a
        // picture.
        EXPECT_EQ(result.out, "");
    }
    // p.txt alone is left: no output, and no folder "d" from the -o cases.
    EXPECT_EQ(filesIn(dir.path()).size(), 1u);
}

TEST(Usage, EachCommandHasItsHelpAndZeboHelpListsThem) {
    for (const char* command : {"convert", "check", "palette", "sheet", "slice"}) {
        SCOPED_TRACE(command);
        const ToolResult result = runTool({command, "--help"});
        EXPECT_EQ(result.status, 0);
        // The space after the command ends the word, so a longer name that merely begins the same
        // does not match. If the output is shorter than the expected start, substr just returns
        // less and the comparison fails.
        const std::string start = std::string("Usage: zebo ") + command + " ";
        EXPECT_EQ(result.out.substr(0, start.size()), start);
    }
    const ToolResult help = runZebo({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"convert", "check", "palette", "sheet", "slice"}) {
        // The two leading spaces look for the command's entry in the list, not for a mention in
        // running text.
        EXPECT_NE(help.out.find(std::string("  zebo ") + command + " "), std::string::npos)
            << command;
    }
}

TEST(Interrupt, CtrlCEndsAToolWaitingForInputAndLeavesNoFile) {
    ScratchDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Held open for writing, so that the tool finds a writer that never
    // writes, and waits.
    const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    // O_RDWR opens a FIFO at once on Linux, while O_WRONLY would wait for a reader. O_CLOEXEC
    // keeps this descriptor out of the tool; an inherited copy would show up in the tool's /proc
    // entry and end the wait below too early.
    ASSERT_GE(writer, 0);
    fs::create_directory(dir.file("out"));
    std::string binary = zeboBinary();
    std::vector<std::string> words = {binary, "convert",       "--to", "png",
                                      "-o",   dir.file("out"), fifo};
    // argv only points into the strings of words, so words must stay unchanged and alive until the
    // spawn. The null pointer added after the loop marks the end of the list.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard error goes to a file that can be read once the process is gone. It lies beside
    // "out", not in it, so that "out" can be expected empty.
    posix_spawn_file_actions_addopen(&actions, 2, dir.file("err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, with 0 for success. It does not search PATH, so
    // argv[0] has to be a path to the binary.
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Wait until the tool has the FIFO open: it is then waiting on it.
    bool opened = false;
    // Bounded only so that a tool that never opens it fails the test.
    for (int tries = 0; tries < 6000 && !opened; ++tries) {
        // With an error code, a /proc directory that cannot be opened gives an empty loop instead
        // of an exception, and the next try looks again.
        std::error_code ignored;
        for (const auto& entry :
             fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
            // Each entry in the fd directory is a link to what the descriptor has open. Once
            // found, the match is kept while the rest of the entries are read.
            opened = opened || fs::read_symlink(entry.path(), ignored) == fifo;
        }
        if (!opened) {
            // 6000 tries with 10 ms between them give the tool about a minute.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ASSERT_TRUE(opened);
    ::kill(pid, SIGINT);
    int status = 0;
    // The process has to be over before its error file and the output folder are looked at, since
    // it cleans up after the signal arrives.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(writer);
    // The tool must end by SIGINT itself and not by an ordinary exit with some status, so that a
    // shell or a build that started it sees an interrupt.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_EQ(readFile(dir.file("err")), "zebo: interrupted\n");
    // Not even a hidden new file.
    EXPECT_TRUE(filesIn(dir.file("out")).empty());
}

}  // namespace
