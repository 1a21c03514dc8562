// The zebo binary itself: options, the play host's exit statuses, console
// output on standard output, and script errors with line and token.
#include "program/command_line.h"
#include "support/play_session.h"
#include "support/private_places.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

// Tests the zebo program from outside and its command-line parser from inside. The ZeboBinary
// tests start the binary through a shell, mostly with a key script for --play, and judge it by
// exit status, text and the raw screen that --snap writes; the CommandLine tests call
// host::parseCommandLine directly and need no binary. A play session ends with 0 when the program
// itself ended, 1 when the snapshot could not be written, 2 for a bad option or script, and 3 when
// the script ran out first. Screens are compared with a picture's cells or with the screen of a
// second run that reached the same state by other keys.
struct ZeboRun {
    int status = -1;
    std::string out;
};

// Runs the binary through the shell with standard input from a file,
// standard error joined to standard output when asked.
ZeboRun runZebo(const std::string& arguments, const std::string& input = "/dev/null",
                bool withErrors = false) {
#ifdef ZEBO_BINARY
    // The arguments are pasted in as they are, and the shell splits them into words. A path with
    // blanks or other characters that mean something to the shell must go through shellWord first.
    const std::string command = std::string(ZEBO_BINARY) + " " + arguments + " < " + input +
                                (withErrors ? " 2>&1" : " 2>/dev/null");
    ZeboRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    std::size_t got;
    // Reads until the program closes its end, so a long output cannot block it on a full pipe.
    // append takes the length, so zero bytes in the output are kept.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.out.append(buffer, got);
    }
    const int status = ::pclose(pipe);
    // Without a normal exit the status stays -1, which no test expects, so a crash cannot pass for
    // one of the program's own statuses.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
#else
    (void)arguments;
    (void)input;
    (void)withErrors;
    return {};
#endif
}

class ZeboBinary : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test's body from running, so the empty results that runZebo gives
    // without a binary are never judged.
    void SetUp() override {
#ifndef ZEBO_BINARY
        GTEST_SKIP() << "the zebo binary is not built";
#endif
    }
    // A file holding text, to feed standard input.
    std::string input(const std::string& text) {
        // Each call overwrites the same file. That works because runZebo returns only after the
        // program has ended and no longer reads it.
        writeFile(dir.file("input.txt"), text);
        return dir.file("input.txt");
    }
    // googletest builds a new fixture for each test, so no test sees another's files.
    ScratchDir dir;
};

TEST_F(ZeboBinary, EmptyScriptExitsThreeWithTheFrameSnapped) {
    writeFile(dir.file("empty.txt"), "");
    // Running out of keys is no failure of the snapshot: the screen is still written, and only the
    // 3 tells that the program had not ended by itself.
    const ZeboRun run = runZebo("--play " + dir.file("empty.txt") + " --snap " + dir.file("s.raw"));
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "");
    const Screen s = readRaw(dir.file("s.raw"));
    expectFrame(s);
}

TEST_F(ZeboBinary, BreakFromStandardInputWritesBreakAndExitsZero) {
    const ZeboRun run = runZebo("--play -", input("Right Ctrl+Break"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "*Break*");
}

TEST_F(ZeboBinary, QuitExitsZeroSilently) {
    // Standard error is joined in, so the empty output below speaks for both streams.
    const ZeboRun run = runZebo("--play -", input("Esc Down Down Down Space"), true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
}

TEST_F(ZeboBinary, ScriptErrorNamesLineAndToken) {
    // The bad token is on the third line, after a comment and behind two blanks: comment lines
    // count, and the indentation is not part of the token reported.
    writeFile(dir.file("bad.txt"), "Right\n# a comment\n  Ctrl+1\n");
    const ZeboRun run = runZebo("--play " + dir.file("bad.txt"), "/dev/null", true);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find(":3: Ctrl+1"), std::string::npos) << run.out;
}

TEST_F(ZeboBinary, UsageErrorsExitTwo) {
    // Among these are options that need another (--snap without --play), options that do not go
    // with --play (--scale, --windowed), a snapshot name with the wrong ending and a missing
    // value. 0 and 17 lie on either side of the screenshot scales; the parser test further down
    // has 16 accepted.
    for (const std::string arguments :
         {"--bogus", "--play", "--play x --snap shot.bmp", "--snap a.raw", "--scale 0",
          "--play x --scale 2", "--aspect 16:9", "--screenshot-scale 0", "--screenshot-scale 17",
          "--screenshot-scale", "--play x --windowed"}) {
        EXPECT_EQ(runZebo(arguments).status, 2) << arguments;
    }
    // A script that cannot be read counts as a usage error too, with 2 and not 1.
    EXPECT_EQ(runZebo("--play " + dir.file("missing.txt")).status, 2);
}

TEST_F(ZeboBinary, SnapshotThatCannotBeWrittenExitsOne) {
    // The empty script alone would end with 3; the failed snapshot takes precedence and gives 1.
    const ZeboRun run = runZebo("--play - --snap /nonexistent/dir/s.raw", input(""), true);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("/nonexistent/dir/s.raw"), std::string::npos) << run.out;
}

// A program installed without its window's module (a package cut short, a
// copy of the binary alone) says so and ends with 1, before any display is
// looked for; the picture tools still run.
TEST_F(ZeboBinary, AMissingWindowModuleIsSaidAndEndsWithOne) {
#ifdef ZEBO_BINARY
    const std::filesystem::path bin = dir.path() / "bin";
    std::filesystem::create_directories(bin);
    // Only the binary is copied, so the folder beside it surely holds no zebo-window.so.
    std::filesystem::copy_file(ZEBO_BINARY, bin / "zebo");
    const std::string alone = (bin / "zebo").string();
    // Without the two display variables, a display on the test machine cannot change the outcome,
    // and the message has to be about the module.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + alone + " 2>&1 </dev/null";
    // runZebo starts the built binary and not this copy, so the pipe is opened here.
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        said.append(buffer, got);
    }
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The message names two places. The first is left out of the comparison, which checks the text
    // before it and then the second place, the folder of the copy.
    const std::string head =
        "zebo: cannot open a window: zebo-window.so is not installed: there "
        "is neither ";
    // rfind with position 0 looks at the very start only, so this asks whether the text begins
    // with head.
    EXPECT_EQ(said.rfind(head, 0), 0u) << said;
    EXPECT_NE(said.find(" nor " + (bin / "zebo-window.so").string() +
                        " (zebo --play and the picture tools need no window)\n"),
              std::string::npos)
        << said;
    // Exactly one line: no second message follows from the failed start.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    writeFile(dir.file("p.txt"), savedFile(Cells(400, 1)));
    // The same copy must still check a picture. std::system returns 0 here only if the shell ended
    // normally with status 0.
    EXPECT_EQ(std::system((alone + " check " + dir.file("p.txt") + " >/dev/null").c_str()), 0);
#endif
}

TEST_F(ZeboBinary, HelpAndVersionAnswer) {
    const ZeboRun help = runZebo("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--play SCRIPT"), std::string::npos);
    // The editor's keys and the pointer's actions.
    for (const char* named :
         {"Escape", "Enter", "Ctrl+Break", "F1", "left button", "right button", "middle button",
          "wheel", "drag:X,Y;X,Y;...", "(.png .gif .bmp .pcx)", "zebo-window.so"}) {
        EXPECT_NE(help.out.find(named), std::string::npos) << named;
    }
    const ZeboRun version = runZebo("--version");
    EXPECT_EQ(version.status, 0);
    // Only the start is fixed, so the test need not change with the version number.
    EXPECT_EQ(version.out.rfind("zebo ", 0), 0u) << version.out;
}

TEST_F(ZeboBinary, RescuedListsThePicturesNewestFirstWithHowTheyLeft) {
    PrivatePlaces places(dir);  // no other rescued pictures than the test's
    ::setenv("XDG_STATE_HOME", dir.file("state").c_str(), 1);
    // Kept one after the other: a break, a report, a quit.
    for (const std::string keys : {"Space Ctrl+Break", "Space Esc Down Down Space Enter",
                                   "Space Esc Down Down Down Space"}) {
        // Each session has ended before the next begins, so the pictures are kept in the order of
        // this loop and the listing has to turn it round.
        runZebo("--play -", input(keys));
    }
    const ZeboRun listed = runZebo("rescued");
    EXPECT_EQ(listed.status, 0);
    std::istringstream lines(listed.out);
    std::vector<std::string> hows;
    // The time takes 19 characters and two blanks follow, so the way it ended starts at 21. The
    // length is asserted first because substr throws when its start lies beyond the end of the
    // line.
    for (std::string line; std::getline(lines, line);) {
        // "YYYY-MM-DD HH:MM:SS  how  path"
        ASSERT_GT(line.size(), 21u) << line;
        EXPECT_EQ(line.substr(19, 2), "  ") << line;
        // The last double blank stands before the path. Searching from the end is needed, as the
        // middle column may be padded and has blanks of its own, as in "Bad file name or number".
        const std::size_t path = line.rfind("  ");
        EXPECT_EQ(line.substr(path + 2, dir.file("state/zebo/picture-").size()),
                  dir.file("state/zebo/picture-"))
            << line;
        std::string how = line.substr(21, path - 21);
        // Cuts the padding that lines up the paths. For a column of blanks only, npos + 1 is 0 and
        // the whole string goes.
        how.erase(how.find_last_not_of(' ') + 1);
        hows.push_back(how);
    }
    const std::vector<std::string> expected = {"quit", "Bad file name or number", "break"};
    EXPECT_EQ(hows, expected);
}

TEST_F(ZeboBinary, RecoverStartsWithTheNewestRescuedPictureOpened) {
    PrivatePlaces places(dir);  // no other rescued pictures than the test's
    ::setenv("XDG_STATE_HOME", dir.file("state").c_str(), 1);
    // One painted cell in the first session and three in the second, so the two rescued files can
    // be told apart by what they hold.
    runZebo("--play -", input("Space Ctrl+Break"));
    runZebo("--play -", input("Space Right Space Right Space Ctrl+Break"));
    const auto rescued = rescueFiles(dir);
    ASSERT_EQ(rescued.size(), 2u);
    std::string newest;
    for (const auto& file : rescued) {
        // The newer file is found by its three cells of colour 15, not by its name or time, so the
        // test does not lean on the ordering it is checking.
        if (readFile(file.string()).starts_with(" 15 , 15 , 15 ,")) {
            newest = file.string();
        }
    }
    ASSERT_FALSE(newest.empty());
    writeFile(dir.file("empty.keys"), "");
    const ZeboRun recovered =
        runZebo("--play " + dir.file("empty.keys") + " --snap " + dir.file("a.raw") + " --recover");
    EXPECT_EQ(recovered.status, 3);
    // The same picture opened by hand through the menu gives the screen that --recover has to
    // match. The quotes make the path one piece of typed text.
    writeFile(dir.file("open.keys"), "Esc Down Space \"" + newest + "\" Enter");
    runZebo("--play " + dir.file("open.keys") + " --snap " + dir.file("b.raw"));
    const Screen a = readRaw(dir.file("a.raw"));
    // 320 by 200 pixels at a byte each. Without this check two empty screens would count as equal.
    ASSERT_EQ(a.size(), 64000u);
    EXPECT_TRUE(a == readRaw(dir.file("b.raw"))) << "the screens differ";
}

TEST_F(ZeboBinary, RecoverOpensTheNewestRescuedPictureWhereverTheStoreIs) {
    PrivatePlaces places(dir);  // no other rescued pictures than the test's
    // "+" is a character that no typed file name may hold.
    const std::string home = dir.file("a+b");
    std::filesystem::create_directory(home);
    ::setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);
    runZebo("--play -", input("Space Right Space Ctrl+Break"));
    writeFile(dir.file("empty.keys"), "");
    const std::string recover =
        "--play " + dir.file("empty.keys") + " --snap " + dir.file("a.raw") + " --recover";

    // From elsewhere, by the store's path; from inside the folder with the
    // "+", the same.
    const std::filesystem::path before = std::filesystem::current_path();
    // The program takes over this process's working directory, so changing it here decides where
    // the program starts.
    for (const std::filesystem::path& from : {before, std::filesystem::path(home)}) {
        SCOPED_TRACE(from);
        // Without this, the second pass could read the first pass's snapshot and succeed although
        // nothing had been written.
        std::filesystem::remove(dir.file("a.raw"));
        std::filesystem::current_path(from);
        const ZeboRun recovered = runZebo(recover, "/dev/null", true);
        // Put back before any check, because a failed ASSERT returns at once and would leave the
        // later tests in a folder that belongs to this one.
        std::filesystem::current_path(before);
        EXPECT_EQ(recovered.status, 3) << recovered.out;
        EXPECT_EQ(recovered.out.find("Bad file name"), std::string::npos) << recovered.out;
        const Screen s = readRaw(dir.file("a.raw"));
        ASSERT_EQ(s.size(), 64000u);
        // Cell (r, c) is at text row r + 2 and column c + 9, so (1, 2) is at 3, 11. The keys
        // painted two cells; the third, at preview pixel (5, 24), must still be 0.
        EXPECT_TRUE(cellFilled(s, 3, 11, 15)) << "cell (1, 2) shows colour 15";
        EXPECT_EQ(pixel(s, 3, 24), 15) << "the preview's pixel of cell (1, 1)";
        EXPECT_EQ(pixel(s, 5, 24), 0) << "the preview's pixel of cell (1, 3)";
    }
}

TEST_F(ZeboBinary, PictureFileOnTheCommandLineIsOpenedAtTheStart) {
    writeFile(dir.file("p.txt"), savedFile(Cells(400, 9)));
    writeFile(dir.file("empty.keys"), "");
    const ZeboRun run = runZebo("--play " + dir.file("empty.keys") + " --snap " +
                                dir.file("a.raw") + " " + dir.file("p.txt"));
    EXPECT_EQ(run.status, 3);
    const Screen s = readRaw(dir.file("a.raw"));
    // The far corner is enough for a picture of one colour: row 20 + 2 = 22, column 20 + 9 = 29.
    EXPECT_TRUE(cellFilled(s, 22, 29, 9)) << "cell (20, 20) shows colour 9";
    // A missing file ends as the menu's open would: the report, status 0.
    const ZeboRun missing = runZebo("--play " + dir.file("empty.keys") + " " + dir.file("none"));
    EXPECT_EQ(missing.status, 0);
    // find giving 0 means that the output starts with the report. The address after it is not
    // compared.
    EXPECT_EQ(missing.out.find("\r\nFile not found in line 20 of module ZEBO     at address "), 0u)
        << missing.out;
}

// --- Any path named on the command line -----------------------------------

// A path as one word of the shell's command line.
std::string shellWord(const std::string& path) {
    std::string word = "'";
    for (const char character : path) {
        // Nothing is special to the shell within single quotes except the quote itself, which has
        // to close them, stand escaped and open them again: it's becomes 'it'\''s'.
        word += character == '\'' ? std::string("'\\''") : std::string(1, character);
    }
    return word + "'";
}

// Every cell a colour of its own, so that a cell out of place shows.
Cells everyCellItsOwnColour() {
    Cells cells(400);
    for (int k = 0; k < 400; ++k) {
        // Gives colours 1 to 247: cell 0 has 1, cell 1 has 38, cell 7 has 1 + 259 % 247 = 13. As
        // 37 and 247 share no factor, a colour comes back only 247 cells later, so a picture
        // shifted by a cell or a row does not match.
        cells[k] = 1 + (k * 37) % 247;
    }
    return cells;
}

// The picture as the layout places it: cell (r, c) a full block at text
// row r + 2, column c + 9, and the preview's pixel (c + 2, r + 23).
void expectPicture(const Screen& s, const Cells& cells) {
    // A failed ASSERT returns from this function only; the calling test goes on with its own
    // checks.
    ASSERT_EQ(s.size(), 64000u);
    int wrong = 0;
    for (int r = 1; r <= 20; ++r) {
        for (int c = 1; c <= 20; ++c) {
            // The cells lie row by row: (2, 1) is cells[20].
            const int colour = cells[(r - 1) * 20 + (c - 1)];
            // The cursor stands on cell (1, 1): "#" and its pixel, in colour
            // 15.
            const bool cursor = r == 1 && c == 1;
            // The cursor covers cell (1, 1), so its block is left out, while its preview pixel is
            // still checked, against 15. Mistakes are counted and reported once, since a wrong
            // picture could otherwise give up to 799 failures.
            if (!cursor && !cellFilled(s, r + 2, c + 9, static_cast<std::uint8_t>(colour))) {
                ++wrong;
            }
            if (pixel(s, c + 2, r + 23) != (cursor ? 15 : colour)) {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "cells or preview pixels not in their colours";
}

// A path of more than 300 characters under dir, its folders made.
std::string longPath(const ScratchDir& dir, const std::string& fileName) {
    std::filesystem::path path = dir.file("long");
    // Each round adds 41 characters, a separator and a folder name of 40, which keeps every single
    // name short while the whole path grows. The separator before the file name takes the total
    // past 300.
    while (path.string().size() + fileName.size() < 300) {
        path /= std::string(40, 'f');
    }
    // Makes the folders but not the file, so the same path can serve for a picture that is
    // missing.
    std::filesystem::create_directories(path);
    return (path / fileName).string();
}

TEST_F(ZeboBinary, AnyPathOnTheCommandLineOpensAsTheMenusOpenOpensItsPicture) {
    const Cells cells = everyCellItsOwnColour();
    writeFile(dir.file("p.txt"), savedFile(cells));
    writeFile(dir.file("empty.keys"), "");
    // The menu's screen is the reference for all the names below. It is first checked against the
    // cells itself, so that two equally wrong screens cannot agree.
    runZebo("--play - --snap " + dir.file("menu.raw"), input(openKeys(dir.file("p.txt"))));
    const Screen byMenu = readRaw(dir.file("menu.raw"));
    expectPicture(byMenu, cells);

    // A folder "a" with a "b.txt" of another picture: the file named
    // "a\b.txt" is the one to open, not the one that the prompt's reading of
    // "\" would reach.
    std::filesystem::create_directory(dir.file("a"));
    writeFile(dir.file("a/b.txt"), savedFile(Cells(400, 4)));
    // Blanks and commas, a plus, a letter of two UTF-8 bytes, a backslash, characters special to
    // the shell, a very long path, and a plain name to compare with. All of them get the same
    // picture, so the screen must not depend on the name.
    const std::string names[] = {
        dir.file("my sprite, v2.txt"), dir.file("hero+1.txt"),  dir.file("\xC3\xB8.txt"),
        dir.file("a\\b.txt"),          dir.file("[x];y=z.txt"), longPath(dir, "hero+1, long.txt"),
        dir.file("ship.txt"),
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        writeFile(name, savedFile(cells));
        const ZeboRun run = runZebo("--play " + dir.file("empty.keys") + " --snap " +
                                    dir.file("start.raw") + " " + shellWord(name));
        EXPECT_EQ(run.status, 3) << run.out;
        const Screen s = readRaw(dir.file("start.raw"));
        expectPicture(s, cells);
        EXPECT_TRUE(s == byMenu) << "the screen differs from the menu's open of the same picture";
    }
}

TEST_F(ZeboBinary, APathThatFailsToOpenGivesTheReportOfTheMenusOpen) {
    writeFile(dir.file("empty.keys"), "");
    // A cell takes at least four characters in the saved text, so 900 characters hold far fewer
    // than 400 numbers and the reading runs out.
    const std::string shortPicture = savedFile(everyCellItsOwnColour()).substr(0, 900);
    writeFile(dir.file("short.txt"), shortPicture);
    writeFile(dir.file("short+1.txt"), shortPicture);
    struct Case {
        std::string path;     // named on the command line
        std::string typed;    // a name the menu's open fails on the same way
        const char* message;  // the report's error
    };
    // The typed name is a plain one that fails for the same reason. longPath has made its folders,
    // so only the file is missing there; in the fourth case the folder itself is missing, which
    // gives "Path not found".
    const Case cases[] = {
        {dir.file("hero+2.txt"), dir.file("none.txt"), "File not found"},
        {dir.file("\xC3\xB8-none.txt"), dir.file("none.txt"), "File not found"},
        {longPath(dir, "none, long.txt"), dir.file("none.txt"), "File not found"},
        {dir.file("no, such/p.txt"), dir.file("nosuch/p.txt"), "Path not found"},
        {dir.file("short+1.txt"), dir.file("short.txt"), "Input past end of file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ZeboRun started =
            runZebo("--play " + dir.file("empty.keys") + " " + shellWord(c.path));
        const ZeboRun opened = runZebo("--play -", input(openKeys(c.typed)));
        EXPECT_EQ(started.status, 0);
        EXPECT_EQ(started.out.find("\r\n" + std::string(c.message) +
                                   " in line 20 of module ZEBO     at address "),
                  0u)
            << started.out;
        // Compares the reports whole, with the part after "at address" that the check above leaves
        // open.
        EXPECT_EQ(started.out, opened.out);
    }
}

struct ParseCase {
    std::vector<std::string> arguments;
    host::CommandLine::Action action;
    std::optional<std::string> file;
    bool recover;
};

TEST(CommandLine, PictureFileRecoverAndSubcommands) {
    using Action = host::CommandLine::Action;
    // An action word counts only in first place: after --scale 2, "rescued" is an error and not a
    // file. "--" ends the options, so what follows is a file even if it starts with a dash. Two
    // plain words are one too many, and --recover excludes a file in either order.
    const ParseCase cases[] = {
        {{"p.txt"}, Action::window, "p.txt", false},
        {{"--scale", "2", "p.txt"}, Action::window, "p.txt", false},
        {{"--play", "s.keys", "--snap", "a.raw", "p.txt"}, Action::play, "p.txt", false},
        {{"--recover"}, Action::window, std::nullopt, true},
        {{"--play", "-", "--recover"}, Action::play, std::nullopt, true},
        // A picture file named like a subcommand is written ./NAME, or after --.
        {{"./rescued"}, Action::window, "./rescued", false},
        {{"--", "-odd"}, Action::window, "-odd", false},
        {{"--", "rescued"}, Action::window, "rescued", false},
        {{""}, Action::window, "", false},
        {{"rescued"}, Action::rescued, std::nullopt, false},
        {{"rescued", "x"}, Action::usageError, std::nullopt, false},
        {{"--scale", "2", "rescued"}, Action::usageError, std::nullopt, false},
        {{"convert", "a", "b"}, Action::usageError, std::nullopt, false},
        {{"a.txt", "b.txt"}, Action::usageError, std::nullopt, false},
        {{"a.txt", "--recover"}, Action::usageError, std::nullopt, false},
        {{"--recover", "a.txt"}, Action::usageError, std::nullopt, false},
    };
    for (const ParseCase& test : cases) {
        std::string shown;
        for (const std::string& argument : test.arguments) {
            // Brackets around each argument show in a failure message where one ends and the next
            // begins.
            shown += "[" + argument + "]";
        }
        SCOPED_TRACE(shown);
        const host::CommandLine line = host::parseCommandLine(test.arguments);
        EXPECT_EQ(line.action, test.action);
        // After a usage error only the action is checked; what the other fields then hold is left
        // open.
        if (test.action != Action::usageError) {
            EXPECT_EQ(line.file, test.file);
            EXPECT_EQ(line.recover, test.recover);
        }
    }
}

TEST(CommandLine, ParsesWindowOptions) {
    const host::CommandLine line = host::parseCommandLine(
        {"--scale", "3", "--aspect", "4:3", "--screenshot-scale", "16", "--windowed"});
    EXPECT_EQ(line.action, host::CommandLine::Action::window);
    EXPECT_EQ(line.window.scale, 3);
    EXPECT_EQ(line.window.tallPixels, true);
    // --windowed has to set this to false, which is different from leaving it unset as in the bare
    // command line below.
    EXPECT_EQ(line.window.fullscreen, false);
    EXPECT_EQ(line.window.screenshotScale, 16);
    // Options not given are not given: the settings file's stay.
    const host::CommandLine bare = host::parseCommandLine({});
    EXPECT_EQ(bare.action, host::CommandLine::Action::window);
    EXPECT_FALSE(bare.window.scale || bare.window.tallPixels || bare.window.fullscreen ||
                 bare.window.screenshotScale);
    EXPECT_EQ(host::parseCommandLine({"--fullscreen"}).window.fullscreen, true);
}

}  // namespace
