// The play host against what a host can throw at it: scripts that come
// through a pipe while the program runs, scripts that cannot be read, a
// script error part way through a stream, the session's signals, a disk
// that fills up under a snapshot, no memory (also in the first moments of
// a run), and the final snapshot of a run that stops at a key wait.
#include "host/play/key_script.h"
#include "program/play_run.h"
#include "support/full_disk.h"
#include "support/play_session.h"
#include "support/private_places.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <new>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// The zebo binary started with its standard input from stdinFd (closed
// there when -1), its output into files of dir, and the variables of
// settings (NAME=VALUE) added to the test's environment.
class ZeboProcess {
public:
    ZeboProcess(const ScratchDir& dir, std::vector<std::string> arguments, int stdinFd,
                std::vector<std::string> settings = {})
        : out_(dir.file("out.txt")), err_(dir.file("err.txt")) {
#ifdef ZEBO_BINARY
        arguments.insert(arguments.begin(), ZEBO_BINARY);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (stdinFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
        } else {
            posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
        }
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        std::vector<char*> environment;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            environment.push_back(*variable);
        }
        for (std::string& setting : settings) {
            environment.push_back(setting.data());
        }
        environment.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environment.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
#else
        (void)arguments;
        (void)stdinFd;
        (void)settings;
#endif
    }
    ~ZeboProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    ZeboProcess(const ZeboProcess&) = delete;
    ZeboProcess& operator=(const ZeboProcess&) = delete;

    pid_t pid() const {
        return pid_;
    }
    // The exit status, or -1 when it did not exit by itself.
    int wait() {
        int status = 0;
        const pid_t ended = ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string out() const {
        return readFile(out_);
    }
    std::string err() const {
        return readFile(err_);
    }

private:
    std::string out_;
    std::string err_;
    pid_t pid_ = -1;
};

class PlayHostBinary : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef ZEBO_BINARY
        GTEST_SKIP() << "the zebo binary is not built";
#endif
    }
    ScratchDir dir;
};

bool appears(const std::string& path, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (fs::exists(path)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST_F(PlayHostBinary, AScriptInAPipeRunsAsItComesAndSignalsBreakIt) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        ScratchDir run;
        int pipeFds[2];
        ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        ZeboProcess zebo(run, {"--play", "-"}, pipeFds[0]);
        ::close(pipeFds[0]);
        // Paint a cell, then wait at a key with the pipe still open: the
        // snapshot can only appear if the program runs before the script
        // ends.
        const std::string keys = "Right Down Space snap:" + run.file("painted.raw") + "\n";
        ASSERT_EQ(::write(pipeFds[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
        EXPECT_TRUE(appears(run.file("painted.raw"), std::chrono::seconds(20)));
        // It waits for the next key as a program waits, not inside a look
        // for one: the recovery copy of the unsaved picture is written.
        const auto recoveryCopy = [&run] {
            for (const fs::path& file : filesIn(run.path() / "state" / "zebo")) {
                if (file.filename().string().starts_with("recovery-") &&
                    file.extension() == ".txt") {
                    return true;
                }
            }
            return false;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!recoveryCopy() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(recoveryCopy());
        ::kill(zebo.pid(), signal);
        EXPECT_EQ(zebo.wait(), 0);
        ::close(pipeFds[1]);
        EXPECT_EQ(zebo.out(), "*Break*");
        EXPECT_EQ(rescueFiles(run).size(), 1u) << zebo.err();
    }
}

TEST_F(PlayHostBinary, ASignalDuringSavesBreaksThemCleanly) {
    // Three hundred saves one after another: signals sent at different
    // moments land in the middle of a save walk as often as not. Each must
    // end the run as a break and leave the picture file old or new, whole,
    // and no temporary file beside it. The script comes through a pipe that
    // stays open, so a run that is through its saves before the signal (a
    // fast disk) waits for the next key, and the signal still ends it as a
    // break.
    const fs::path folder = dir.path() / "pictures";
    fs::create_directories(folder);
    const std::string name = (folder / "pic.txt").string();
    const std::string saves = "Space " + repeat(saveKeys(name), 300) + "\n";
    Cells painted(400, 0);
    painted[0] = 15;
    const std::string saved = savedFile(painted);
    int delay_ms = 0;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGTERM, SIGINT, SIGHUP}) {
        for (int round = 0; round < 3; ++round, delay_ms += 2) {
            SCOPED_TRACE(std::string(strsignal(signal)) + " " + std::to_string(delay_ms) +
                         " ms after the first save");
            fs::remove(name);
            int pipeFds[2];
            ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
            ZeboProcess zebo(dir, {"--play", "-"}, pipeFds[0]);
            ::close(pipeFds[0]);
            // Returns once the pipe holds the rest of the script.
            ASSERT_EQ(::write(pipeFds[1], saves.data(), saves.size()),
                      static_cast<ssize_t>(saves.size()));
            // Signals before the program runs are the system's to act on.
            ASSERT_TRUE(appears(name, std::chrono::seconds(20)));
            std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
            ::kill(zebo.pid(), signal);
            EXPECT_EQ(zebo.wait(), 0);
            ::close(pipeFds[1]);
            EXPECT_EQ(zebo.out(), "*Break*") << zebo.err();
            for (const fs::path& file : filesIn(folder)) {
                EXPECT_EQ(file, folder / "pic.txt") << "left behind";
            }
            if (fs::exists(name)) {
                EXPECT_EQ(readFile(name), saved);
            }
        }
    }
}

TEST_F(PlayHostBinary, AScriptThatCannotBeReadIsAScriptError) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool closedInput;
        const char* reason;  // in the message
    };
    const Case cases[] = {
        {"a folder", {"--play", dir.path().string()}, false, "Is a directory"},
        {"closed standard input", {"--play", "-"}, true, "Bad file descriptor"},
        {"process memory", {"--play", "/proc/self/mem"}, false, "Input/output error"},
        {"a missing file", {"--play", dir.file("missing.txt")}, false, "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir run;
        const int devNull = ::open("/dev/null", O_RDONLY);
        ZeboProcess zebo(run, c.arguments, c.closedInput ? -1 : devNull);
        ::close(devNull);
        EXPECT_EQ(zebo.wait(), 2);
        EXPECT_EQ(zebo.out(), "");
        const std::string err = zebo.err();
        EXPECT_EQ(err.rfind("zebo: cannot read the key script ", 0), 0u) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST_F(PlayHostBinary, AScriptErrorInAStreamStopsTheRunThereButAFileIsCheckedFirst) {
    const std::string script = "Right Space snap:" + dir.file("before.raw") + "\nDown bogus Up\n";
    writeFile(dir.file("keys.txt"), script);
    for (const bool stream : {true, false}) {
        SCOPED_TRACE(stream ? "standard input" : "a file");
        fs::remove(dir.file("before.raw"));
        const int input = ::open(dir.file("keys.txt").c_str(), O_RDONLY);
        ZeboProcess zebo(
            dir, {"--play", stream ? "-" : dir.file("keys.txt"), "--snap", dir.file("final.raw")},
            input);
        ::close(input);
        EXPECT_EQ(zebo.wait(), 2);
        EXPECT_NE(zebo.err().find(":2: bogus: "), std::string::npos) << zebo.err();
        // The stream ran up to its error; the file never ran.
        EXPECT_EQ(fs::exists(dir.file("before.raw")), stream);
        EXPECT_FALSE(fs::exists(dir.file("final.raw")));
    }
}

TEST_F(PlayHostBinary, ScriptErrorsShowHostileTokensEscaped) {
    writeFile(dir.file("keys.txt"), "Right\n\x1b]2;title\x07 Left\n" + std::string(100000, 'x'));
    const int input = ::open("/dev/null", O_RDONLY);
    ZeboProcess zebo(dir, {"--play", dir.file("keys.txt")}, input);
    ::close(input);
    EXPECT_EQ(zebo.wait(), 2);
    const std::string err = zebo.err();
    EXPECT_EQ(err, "zebo: " + dir.file("keys.txt") +
                       ":2: \\x1b]2;title\\x07: not a key name, a single character or a command\n");
}

// Does text cell (23, column) show the line editor's cursor mark: the
// text colour 7 exclusive-or'ed into the cell (its lower half in insert
// mode)? Under it the cell is blank but for the picture box's bottom line,
// colour 15 at y 177 from x 70 to 233.
bool showsPromptMark(const Screen& s, int column, bool lowerHalf) {
    for (int dy = 0; dy < 8; ++dy) {
        for (int dx = 0; dx < 8; ++dx) {
            const int x = (column - 1) * 8 + dx;
            const int y = 22 * 8 + dy;
            const std::uint8_t under = (y == 177 && x >= 70 && x <= 233) ? 15 : 0;
            const bool marked = !lowerHalf || dy >= 4;
            if (pixel(s, x, y) != (marked ? under ^ 7 : under)) {
                return false;
            }
        }
    }
    return true;
}

// The final --snap of a run that stops at a key wait is the screen of that
// wait, as a snap: token there takes it.
TEST(PlayHost, FinalSnapshotAtAKeyWaitIsThatWaitsScreen) {
    struct Case {
        const char* keys;
        std::function<bool(const Screen&)> shows;  // what the wait shows
    };
    const Case cases[] = {
        // The prompt's cursor mark after "Nome do arquivo:".
        {"Esc Down Space", [](const Screen& s) { return showsPromptMark(s, 17, false); }},
        // Insert mode: the mark is the cell's lower half.
        {"Esc Down Space \"ab\" Ins", [](const Screen& s) { return showsPromptMark(s, 19, true); }},
        // The function-key row: "1" in colour 7 in column 1 of row 25.
        {"Esc Down Space Ctrl+T", [](const Screen& s) { return cellShows(s, 25, 1, '1', 7); }},
        // Edit mode: the cursor "#" in colour 15 at row 3, column 11.
        {"Right", [](const Screen& s) { return cellShows(s, 3, 11, '#', 15); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ScratchDir dir;
        const std::string token = dir.file("token.raw");
        const PlayResult run = play(std::string(c.keys) + " snap:" + token, dir);
        EXPECT_EQ(run.status, 3) << run.err;
        EXPECT_TRUE(c.shows(run.screen));
        EXPECT_EQ(run.screen, readRaw(token));
    }
}

TEST(PlayHost, ASnapshotThatDoesNotFitLeavesNoFileAndTheOldOneWhole) {
    ScratchDir dir;
    const fs::path disk = dir.path() / "disk";
    FullDisk full(disk);
    ASSERT_TRUE(full.mounted()) << "mounting a tmpfs needs root: " << std::strerror(errno);
    const std::string old(4096, 'o');
    writeFile((disk / "old.raw").string(), old);
    ASSERT_EQ(readFile((disk / "old.raw").string()), old) << "the filler did not fit";
    for (const char* name : {"old.raw", "new.raw", "new.png"}) {
        SCOPED_TRACE(name);
        const PlayResult run = play("snap:" + (disk / name).string(), dir);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find((disk / name).string()), std::string::npos) << run.err;
        EXPECT_EQ(filesIn(disk), std::vector<fs::path>{disk / "old.raw"});
        EXPECT_EQ(readFile((disk / "old.raw").string()), old);
    }
}

TEST(PlayHost, ASnapshotCutShortByAFileSizeLimitLeavesNoFile) {
    // The same through the process's file size limit, as any user can
    // have it: the write fails part way.
    ScratchDir dir;
    const std::string path = dir.file("shot.raw");
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    small.rlim_cur = 1000;
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &before);
    ::setrlimit(RLIMIT_FSIZE, &small);
    const PlayResult run = play("snap:" + path, dir);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::sigaction(SIGXFSZ, &before, nullptr);
    EXPECT_EQ(run.status, 1);
    for (const fs::path& file : filesIn(dir.path())) {
        EXPECT_EQ(file.filename().string().find("shot"), std::string::npos) << file;
    }
}

TEST(PlayHost, RunningOutOfMemoryIsAHostFailure) {
    class Exhausted final : public host::play::ScriptEvents {
    public:
        Outcome next(host::play::ScriptEvent& event) override {
            if (given_++ < 5) {
                event = host::play::ScriptEvent{};
                event.key = {0, 77};  // Right
                return Outcome::event;
            }
            throw std::bad_alloc();
        }
        bool ready() override { return true; }
        void wait(std::chrono::milliseconds) override {}

    private:
        int given_ = 0;
    };
    ScratchDir dir;
    Exhausted events;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(host::play::runEvents(events, "script", "", out, err), host::play::exitHostFailed);
    EXPECT_EQ(err.str(), "zebo: out of memory\n");
}

// Every allocation from the n-th on fails, for n from 0 until a run needs
// no more than that: whenever memory runs out, in the first moments of a
// run or later, the play host (and `zebo rescued`, and a picture tool) says
// so and fails, and never ends as if all went well. What the run wrote
// before, it wrote.
TEST_F(PlayHostBinary, RunningOutOfMemoryAnywhereIsAFailureSaidOnStandardError) {
#ifndef ZEBO_FAILING_NEW
    GTEST_SKIP() << "the allocator that runs out is not built (sanitizers)";
#else
    PrivatePlaces places(dir);
    writeFile(dir.file("quit.keys"), quitKeys());
    writeFile(dir.file("picture.txt"), savedFile(Cells(400, 9)));
    fs::create_directories(dir.path() / "state" / "zebo");
    ::chmod((dir.path() / "state" / "zebo").c_str(), 0700);
    const std::string rescued = dir.file("state/zebo/picture-2023-11-14-221320-42-quit.txt");
    writeFile(rescued, savedFile(Cells(400, 3)));
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool scriptOnInput;
        std::string out;  // when the run has all the memory it needs
    };
    const Case cases[] = {
        {"a script file", {"--play", dir.file("quit.keys")}, false, ""},
        {"a script on standard input", {"--play", "-"}, true, ""},
        {"a picture to start with",
         {"--play", dir.file("quit.keys"), dir.file("picture.txt")},
         false,
         ""},
        {"the newest rescued picture", {"--play", dir.file("quit.keys"), "--recover"}, false, ""},
        {"the list of rescued pictures",
         {"rescued"},
         false,
         "2023-11-14 22:13:20  quit  " + rescued + "\n"},
        // And the picture tools, whose first allocations are the streams'.
        {"a picture tool",
         {"check", dir.file("picture.txt")},
         false,
         dir.file("picture.txt") + ": ok\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.arguments[0] == "rescued" && !places.homeIsPrivate()) {
            continue;  // the list would hold the user's own rescued pictures too
        }
        int failed = 0;
        for (int allowed = 0;; ++allowed) {
            ASSERT_LT(allowed, 100000) << "no run had memory enough";
            SCOPED_TRACE("allocations allowed: " + std::to_string(allowed));
            const int input =
                ::open(test.scriptOnInput ? dir.file("quit.keys").c_str() : "/dev/null",
                       O_RDONLY | O_CLOEXEC);
            ZeboProcess zebo(
                dir, test.arguments, input,
                {"LD_PRELOAD=" ZEBO_FAILING_NEW, "ZEBO_TEST_NEW_LIMIT=" + std::to_string(allowed)});
            ::close(input);
            const int status = zebo.wait();
            if (status == 0 && zebo.err().empty()) {
                EXPECT_EQ(zebo.out(), test.out);
                break;
            }
            ++failed;
            EXPECT_EQ(status, 1) << zebo.out() << zebo.err();
            EXPECT_EQ(zebo.err(), "zebo: out of memory\n");
            EXPECT_EQ(zebo.out(), test.out.substr(0, zebo.out().size()));
            if (::testing::Test::HasFailure()) {
                break;
            }
        }
        EXPECT_GT(failed, 0) << "no run ran out of memory";
    }
#endif
}

// Memory that runs out in the middle of a run: an open whose image needs
// more than there is, after which nothing more can be had than what the
// program gives back. The run ends as any run without memory does, and the
// unsaved picture is kept first, as for the report "Out of memory".
TEST_F(PlayHostBinary, RunningOutOfMemoryInTheMiddleOfARunKeepsTheUnsavedPicture) {
#ifndef ZEBO_FAILING_NEW
    GTEST_SKIP() << "the allocator that runs out is not built (sanitizers)";
#else
    PrivatePlaces places(dir);
    // A file with an image's name is read whole before it is decoded.
    const std::string big = dir.file("big.png");
    {
        const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 32 << 20), 0);
        ::close(fd);
    }
    writeFile(dir.file("open.keys"), "Space " + openKeys(big));
    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ZeboProcess zebo(
        dir, {"--play", dir.file("open.keys")}, input,
        {"LD_PRELOAD=" ZEBO_FAILING_NEW, "ZEBO_TEST_NEW_BYTES=" + std::to_string(8 << 20)});
    ::close(input);
    EXPECT_EQ(zebo.wait(), 1);
    EXPECT_EQ(zebo.out(), "");
    const auto rescued = rescueFiles(dir);
    ASSERT_EQ(rescued.size(), 1u) << zebo.err();
    Cells painted(400, 0);
    painted[0] = 15;
    EXPECT_EQ(readFile(rescued[0].string()), savedFile(painted));
    EXPECT_TRUE(rescued[0].string().ends_with("-error-out-of-memory.txt")) << rescued[0];
    EXPECT_EQ(zebo.err(), "zebo: the unsaved picture was kept in " + rescued[0].string() +
                              "\nzebo: out of memory\n");
    // The picture is safe: its recovery copy is gone.
    for (const fs::path& file : filesIn(dir.path() / "state" / "zebo")) {
        EXPECT_EQ(file.filename().string().rfind("recovery-", 0), std::string::npos) << file;
    }
#endif
}

}  // namespace
