// A save whose writes or cut a signal interrupts every time (a storm of
// signals, a file system that answers EINTR for ever) cannot hold the
// program: the call is asked again a few times, with a break, SIGTERM or
// SIGHUP that came meanwhile acted on at once, and then given up as a
// failed save. Either way the run ends in order: the picture is rescued,
// the old file is as it was (or, in place, holds the new picture and the
// old tail), and nothing is left beside it.
#include "support/play_session.h"
#include "support/private_places.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

struct Case {
    const char* name;
    const char* call;  // the call interrupted every time
    enum class Target { oldFile, secondName, newFile } target;
    int signal;  // raised with the first interruption; 0 for none
};
void PrintTo(const Case& test, std::ostream* os) {
    *os << test.name;
}

class InterruptedSave : public ::testing::TestWithParam<Case> {};

TEST_P(InterruptedSave, EndsTheRunInOrderWithThePictureRescued) {
#if !defined(ZEBO_BINARY) || !defined(ZEBO_INTERRUPTED_CALLS)
    GTEST_SKIP() << "the calls that a signal interrupts are not built (sanitizers)";
#else
    const Case& test = GetParam();
    ScratchDir dir;
    PrivatePlaces places(dir);
    const fs::path folder = dir.path() / "pictures";
    fs::create_directories(folder);
    const std::string target = (folder / "p.txt").string();
    // Every cell 247: longer than the new picture, so a cut has a tail to
    // take.
    const std::string old = savedFile(Cells(400, 247));
    Cells painted(400, 0);
    painted[0] = 15;
    const std::string saved = savedFile(painted);
    std::vector<fs::path> before;
    if (test.target != Case::Target::newFile) {
        writeFile(target, old);
        before.push_back(target);
    }
    if (test.target == Case::Target::secondName) {
        // Two names: the save goes in place.
        fs::create_hard_link(target, folder / "also.txt");
        before.insert(before.begin(), folder / "also.txt");
    }
    writeFile(dir.file("save.keys"), "Space " + saveKeys(target));

    // The time-out only ends a run that would otherwise never end.
    std::string command = "timeout -s KILL 120 env LD_PRELOAD=" ZEBO_INTERRUPTED_CALLS
                          " ZEBO_TEST_INTERRUPTED_CALL=" +
                          std::string(test.call) +
                          " ZEBO_TEST_INTERRUPTED_FOLDER=" + folder.string();
    if (test.signal != 0) {
        command += " ZEBO_TEST_INTERRUPTED_SIGNAL=" + std::to_string(test.signal);
    }
    command += " " ZEBO_BINARY " --play " + dir.file("save.keys") + " </dev/null >" +
               dir.file("out") + " 2>" + dir.file("err");
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << readFile(dir.file("err"));
    const std::string out = readFile(dir.file("out"));
    if (test.signal == 0) {
        // The save's own report: the write or the cut failed.
        const std::string report = "\r\nDevice I/O error in line 20 of module ZEBO     at address ";
        EXPECT_EQ(out.substr(0, report.size()), report) << out;
    } else {
        EXPECT_EQ(out, "*Break*");
    }

    const auto rescued = rescueFiles(dir);
    ASSERT_EQ(rescued.size(), 1u) << readFile(dir.file("err"));
    EXPECT_EQ(readFile(rescued[0].string()), saved);
    // A play run ends on any of the three signals as on a break.
    const std::string how = test.signal != 0 ? "-break.txt" : "-error-device-i-o-error.txt";
    EXPECT_TRUE(rescued[0].string().ends_with(how)) << rescued[0];

    EXPECT_EQ(filesIn(folder), before) << "left beside it";
    if (test.target == Case::Target::newFile) {
        EXPECT_FALSE(fs::exists(target));
    } else if (std::string(test.call) == "ftruncate") {
        // Written whole in place, the old tail not yet cut: it opens as the
        // new picture.
        EXPECT_EQ(readFile(target), saved + old.substr(saved.size()));
    } else {
        EXPECT_EQ(readFile(target), old);
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(
    EveryWayASaveWrites, InterruptedSave,
    ::testing::Values(
        Case{"writes of a new file in place of the old", "write", Case::Target::oldFile, 0},
        Case{"the same with SIGTERM", "write", Case::Target::oldFile, SIGTERM},
        Case{"the same with SIGHUP", "write", Case::Target::oldFile, SIGHUP},
        Case{"the same with a break", "write", Case::Target::oldFile, SIGINT},
        Case{"writes of a file that did not exist", "write", Case::Target::newFile, 0},
        Case{"the write in place", "write", Case::Target::secondName, 0},
        Case{"the write in place with SIGTERM", "write", Case::Target::secondName, SIGTERM},
        Case{"the cut in place", "ftruncate", Case::Target::secondName, 0},
        Case{"the cut in place with SIGHUP", "ftruncate", Case::Target::secondName, SIGHUP}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::to_string(info.index); });

}  // namespace
