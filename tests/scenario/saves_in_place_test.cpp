// Several saves in place on one file at the same moment (a folder where
// nothing new may be made, so that no save can replace the file): they go
// one after the other, so a reader that takes the file's shared lock, as
// ZEBO's own open does, always finds one whole picture (the old one or one
// of the new ones), and a reader that takes no lock never finds bytes that
// no save wrote (a NUL from one save's cut and another's longer write).
#include "support/as_user.h"
#include "support/play_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// Each writer paints its own picture, then saves it again and again.
struct Writer {
    std::string keys;
    Cells cells;
};

Cells allOf(int value) {
    return Cells(400, value);
}

Cells firstThen(int first, int rest) {
    Cells cells(400, rest);
    cells[0] = first;
    return cells;
}

std::string readWhole(int fd) {
    std::string bytes;
    char block[4096];
    ssize_t got = 0;
    while ((got = ::pread(fd, block, sizeof block, static_cast<off_t>(bytes.size()))) > 0) {
        bytes.append(block, static_cast<std::size_t>(got));
    }
    return bytes;
}

pid_t spawnZebo(const std::string& binary, const std::string& script, const std::string& out) {
    std::vector<std::string> words = {binary, "--play", script};
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (::posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

TEST(SavesInPlace, SavesAtOnceOnOneFileGoOneAfterTheOther) {
    ScratchDir dir;
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    // A copy that user nobody may run, wherever the build is.
    const std::string binary = dir.file("zebo");
    fs::copy_file(ZEBO_BINARY, binary);
    fs::permissions(binary, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
    const fs::path folder = dir.path() / "pictures";
    fs::create_directory(folder);
    fs::create_directory(dir.path() / "state");
    fs::create_directory(dir.path() / "runs");  // what each writer printed
    const std::string target = (folder / "p.txt").string();
    const std::string oldPicture = savedFile(allOf(247));  // 2420 bytes, the longest
    writeFile(target, oldPicture);

    // Three pictures of three lengths: M makes every cell 15; Space paints
    // (1, 1) in colour 15.
    const std::vector<Writer> writers = {
        {"M ", allOf(15)},
        {"Space M ", firstThen(0, 15)},
        {"Space ", firstThen(15, 0)},
    };
    std::vector<std::string> wholes = {oldPicture};
    for (std::size_t i = 0; i < writers.size(); ++i) {
        const std::string script = dir.file("writer" + std::to_string(i) + ".keys");
        writeFile(script, writers[i].keys + repeat(saveKeys(target), 40));
        wholes.push_back(savedFile(writers[i].cells));
    }
    if (::geteuid() == 0) {
        for (const fs::path& mine :
             {folder, fs::path(target), dir.path() / "state", dir.path() / "runs"}) {
            ASSERT_EQ(::chown(mine.c_str(), nobodyId, nobodyId), 0);
        }
    }
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);

    EXPECT_TRUE(asNobody([&] {
        std::vector<pid_t> running;
        for (std::size_t i = 0; i < writers.size(); ++i) {
            const pid_t pid = spawnZebo(binary, dir.file("writer" + std::to_string(i) + ".keys"),
                                        dir.file("runs/writer" + std::to_string(i)));
            ASSERT_GT(pid, 0);
            running.push_back(pid);
        }
        int lockedReads = 0;
        int mixedLockedReads = 0;
        int unlockedReadsWithNul = 0;
        std::vector<int> statuses;
        // Read until every writer is done: each read is checked.
        while (!running.empty()) {
            const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            const std::string unlocked = readWhole(fd);
            if (unlocked.find('\0') != std::string::npos) {
                ++unlockedReadsWithNul;
            }
            ASSERT_EQ(::flock(fd, LOCK_SH), 0);
            const std::string locked = readWhole(fd);
            ::close(fd);
            ++lockedReads;
            if (std::find(wholes.begin(), wholes.end(), locked) == wholes.end()) {
                ++mixedLockedReads;
            }
            for (auto pid = running.begin(); pid != running.end();) {
                int status = 0;
                if (::waitpid(*pid, &status, WNOHANG) == *pid) {
                    statuses.push_back(status);
                    pid = running.erase(pid);
                } else {
                    ++pid;
                }
            }
        }
        EXPECT_EQ(mixedLockedReads, 0) << "of " << lockedReads << " reads under the lock";
        EXPECT_EQ(unlockedReadsWithNul, 0);
        for (int status : statuses) {
            // The scripts run out at the key wait after their last save.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
        }
        const std::string last = readFile(target);
        EXPECT_NE(std::find(wholes.begin() + 1, wholes.end(), last), wholes.end())
            << "the file is not one of the saved pictures";
    }));
    for (std::size_t i = 0; i < writers.size(); ++i) {
        EXPECT_EQ(readFile(dir.file("runs/writer" + std::to_string(i))), "")
            << "writer " << i << " reported a failure";
    }
    EXPECT_EQ(filesIn(folder).size(), 1u) << "nothing beside the file";
}

}  // namespace
