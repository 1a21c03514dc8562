// The zebo binary itself: options, the play host's exit statuses, console
// output on standard output, and script errors with line and token.
#include "host/command_line.h"
#include "support/play_session.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

using namespace testing_support;

struct ZeboRun {
    int status = -1;
    std::string out;
};

// Runs the binary through the shell with standard input from a file,
// standard error joined to standard output when asked.
ZeboRun runZebo(const std::string& arguments, const std::string& input = "/dev/null",
                bool withErrors = false) {
#ifdef ZEBO_BINARY
    const std::string command = std::string(ZEBO_BINARY) + " " + arguments + " < " + input +
                                (withErrors ? " 2>&1" : " 2>/dev/null");
    ZeboRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.out.append(buffer, got);
    }
    const int status = ::pclose(pipe);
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
    void SetUp() override {
#ifndef ZEBO_BINARY
        GTEST_SKIP() << "the zebo binary is not built";
#endif
    }
    // A file holding text, to feed standard input.
    std::string input(const std::string& text) {
        writeFile(dir.file("input.txt"), text);
        return dir.file("input.txt");
    }
    ScratchDir dir;
};

TEST_F(ZeboBinary, EmptyScriptExitsThreeWithTheFrameSnapped) {
    writeFile(dir.file("empty.txt"), "");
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
    const ZeboRun run = runZebo("--play -", input("Esc Down Down Down Space"), true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
}

TEST_F(ZeboBinary, ScriptErrorNamesLineAndToken) {
    writeFile(dir.file("bad.txt"), "Right\n# a comment\n  Ctrl+1\n");
    const ZeboRun run = runZebo("--play " + dir.file("bad.txt"), "/dev/null", true);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find(":3: Ctrl+1"), std::string::npos) << run.out;
}

TEST_F(ZeboBinary, UsageErrorsExitTwo) {
    for (const std::string arguments :
         {"--bogus", "--play", "--play x --snap shot.bmp", "--snap a.raw", "--scale 0",
          "--play x --scale 2", "--aspect 16:9", "--screenshot-scale 0", "--screenshot-scale 17",
          "--screenshot-scale", "--play x --windowed"}) {
        EXPECT_EQ(runZebo(arguments).status, 2) << arguments;
    }
    EXPECT_EQ(runZebo("--play " + dir.file("missing.txt")).status, 2);
}

TEST_F(ZeboBinary, SnapshotThatCannotBeWrittenExitsOne) {
    const ZeboRun run = runZebo("--play - --snap /nonexistent/dir/s.raw", input(""), true);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("/nonexistent/dir/s.raw"), std::string::npos) << run.out;
}

TEST_F(ZeboBinary, HelpAndVersionAnswer) {
    const ZeboRun help = runZebo("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--play SCRIPT"), std::string::npos);
    const ZeboRun version = runZebo("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("zebo ", 0), 0u) << version.out;
}

TEST(CommandLine, ParsesWindowOptions) {
    const host::CommandLine line = host::parseCommandLine(
        {"--scale", "3", "--aspect", "4:3", "--screenshot-scale", "16", "--windowed"});
    EXPECT_EQ(line.action, host::CommandLine::Action::window);
    EXPECT_EQ(line.window.scale, 3);
    EXPECT_EQ(line.window.tallPixels, true);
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
