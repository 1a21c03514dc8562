// A save broken off at every step (Ctrl+Break:N for every N from the
// file name's Enter to past the end of the save) leaves the old file or the
// new one, whole, with nothing beside it and the file's owner, group and
// mode as they were: in a plain folder, in a folder where nothing new may
// be made, on another user's file in a sticky folder (both as user nobody,
// where the save goes in place) and over a file with a second name.
#include "support/as_user.h"
#include "support/play_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

struct FolderCase {
    const char* name;
    mode_t folderMode;
    bool saverIsNobody;
    bool secondName;
};
void PrintTo(const FolderCase& test, std::ostream* os) {
    *os << test.name;
}

class SaveBreaks : public ::testing::TestWithParam<FolderCase> {};

struct Kept {
    uid_t owner;
    gid_t group;
    mode_t mode;
    friend bool operator==(const Kept&, const Kept&) = default;
};

Kept keptOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return {info.st_uid, info.st_gid, info.st_mode};
}

TEST_P(SaveBreaks, ABreakAtAnyStepLeavesTheOldFileOrTheNewWhole) {
    const FolderCase& test = GetParam();
    if (test.saverIsNobody && ::geteuid() != 0) {
        GTEST_SKIP() << "making the folder of another user needs root";
    }
    ScratchDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const fs::path folder = dir.path() / "pictures";
    fs::create_directories(folder);
    fs::create_directories(dir.path() / "state");
    const std::string target = (folder / "p.txt").string();
    const std::string oldPicture = savedFile(Cells(400, 247));
    Cells painted(400, 0);
    painted[0] = 15;
    const std::string newPicture = savedFile(painted);
    writeFile(target, oldPicture);
    if (test.secondName) {
        ASSERT_EQ(::link(target.c_str(), (folder / "q.txt").c_str()), 0);
    }
    if (test.saverIsNobody) {
        // Nobody owns the file in the unwritable folder; root owns the one
        // in the sticky folder, writable by all.
        const bool sticky = test.folderMode & S_ISVTX;
        ASSERT_EQ(::chown(target.c_str(), sticky ? 0 : nobodyId, sticky ? 0 : nobodyId), 0);
        ASSERT_EQ(::chmod(target.c_str(), sticky ? 0666 : 0644), 0);
        ASSERT_EQ(::chown((dir.path() / "state").c_str(), nobodyId, nobodyId), 0);
        if (!sticky) {
            ASSERT_EQ(::chown(folder.c_str(), nobodyId, nobodyId), 0);
        }
    }
    ASSERT_EQ(::chmod(folder.c_str(), test.folderMode), 0);
    const Kept before = keptOf(target);
    const std::vector<fs::path> entries = filesIn(folder);

    auto breaks = [&] {
        int afterTheSave = 0;
        for (unsigned n = 1; afterTheSave < 20; ++n) {
            writeFile(target, oldPicture);  // in place: the file stays the same
            const PlayResult run = play("Space Esc Down Down Space \"" + target +
                                            "\" Enter Ctrl+Break:" + std::to_string(n),
                                        dir);
            const std::string now = readFile(target);
            if (now == newPicture) {
                ++afterTheSave;
            } else if (now != oldPicture) {
                ADD_FAILURE() << "Ctrl+Break:" << n << " left neither the old file nor the new";
                return;
            }
            if (run.out != "*Break*" || filesIn(folder).size() != entries.size() ||
                !(keptOf(target) == before)) {
                ADD_FAILURE() << "Ctrl+Break:" << n << ": " << run.out << ", "
                              << filesIn(folder).size() << " files";
                return;
            }
            if (test.secondName && readFile((folder / "q.txt").string()) != now) {
                ADD_FAILURE() << "Ctrl+Break:" << n << ": the second name shows another file";
                return;
            }
            // A break before the save is done keeps the unsaved picture.
            if (now == oldPicture && rescueFiles(dir).empty()) {
                ADD_FAILURE() << "Ctrl+Break:" << n << " kept no picture: " << run.err;
                return;
            }
            fs::remove_all(dir.path() / "state" / "zebo");
        }
    };
    if (test.saverIsNobody) {
        EXPECT_TRUE(asNobody(breaks));
    } else {
        breaks();
    }
}

INSTANTIATE_TEST_SUITE_P(SaveFaults, SaveBreaks,
                         ::testing::Values(FolderCase{"PlainFolder", 0755, false, false},
                                           FolderCase{"UnwritableFolder", 0555, true, false},
                                           FolderCase{"StickyFolder", 01777, true, false},
                                           FolderCase{"SecondName", 0755, false, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
