// The rescue store and the recovery copy, in a store of the test's own:
// where the store is, what a rescue file's name says and how the list
// reads it back, the newest 200 kept, the permissions, the reason given
// when nothing can be kept, and a recovery copy that becomes a rescue file
// only once its program is gone.
#include "console/files/rescue_store.h"
#include "console/files/recovery_copy.h"
#include "console/run/run_errors.h"
#include "support/as_user.h"
#include "support/play_session.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace testing_support;
namespace fs = std::filesystem;
using console::Departure;

// Exercises the rescue store and the recovery copy on real files, inside a scratch folder that
// each test makes for itself. ScratchDir points XDG_STATE_HOME into that folder, so it has to
// exist before a call to storeRescue, listRescued or RecoveryCopy. The tests then look from
// outside, at file names, contents, permission bits and the messages returned. The recovery tests
// go through a whole life: a copy is written beside a lock, and recoverLeftovers turns it into a
// rescue file only when the process that wrote it has ended.
std::string store(const ScratchDir& dir) {
    return (dir.path() / "state" / "zebo").string();
}

// The mask drops the file type bits and keeps the permission bits with setuid, setgid and sticky,
// so a stray special bit would fail a comparison with 0700. If stat fails, the failure is recorded
// and the zeroed struct gives 0.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Sets an environment variable (or unsets it, for nullptr) and puts it back.
class Environment {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; string literals
    // do. The old value is copied, because setenv may invalidate what getenv returned.
    Environment(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        // Tells a variable that was unset from one set to an empty string, so that the destructor
        // can bring back either state.
        had_ = old != nullptr;
        old_ = had_ ? old : "";
        value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~Environment() { had_ ? ::setenv(name_, old_.c_str(), 1) : ::unsetenv(name_); }
    // A copy would put the old value back a second time, perhaps after someone else had changed
    // the variable.
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(RescueStore, StoreIsUnderXdgStateHomeElseHome) {
    ScratchDir dir;  // sets XDG_STATE_HOME
    EXPECT_EQ(console::rescueFolder().path, store(dir));
    // A relative XDG_STATE_HOME is no value.
    Environment state("XDG_STATE_HOME", "relative/state");
    // HOME is replaced too, so the expected path does not depend on who runs the test. Both
    // variables return to their old values in reverse order at the end of the scope.
    Environment home("HOME", "/home/someone");
    EXPECT_EQ(console::rescueFolder().path, "/home/someone/.local/state/zebo");
}

// One way for a picture to leave. The report is filled in only for fatal departures, where the
// list must give back that very text instead of a fixed phrase.
struct NameCase {
    Departure how;
    std::string report;
    std::string listed;  // how `zebo rescued` says it
};

TEST(RescueStore, EachFileSaysHowItsPictureLeftAndTheListSaysItBack) {
    std::vector<NameCase> cases = {
        {Departure::quit, "", "quit"},
        {Departure::newPicture, "", "new picture"},
        {Departure::open, "", "open"},
        {Departure::breakRequest, "", "break"},
        {Departure::windowClosed, "", "window closed"},
        {Departure::signal, "", "signal"},
        {Departure::displayLost, "", "display lost"},
        {Departure::recovered, "", "recovered after a crash"},
        {Departure::fatal, "String space corrupt", "String space corrupt"},
        {Departure::fatal, "Out of stack space", "Out of stack space"},
    };
    // Every report of the message table, slashes and hyphens included.
    for (const int number : {5,  6,  7,  9,  13, 14, 24, 25, 27, 52, 53, 57,
                             61, 62, 64, 67, 68, 70, 71, 72, 75, 76, 200}) {
        // The text comes from the program's own table, so a reworded message is tested in its new
        // form without a change here.
        const std::string message(console::errorMessage(number));
        cases.push_back({Departure::fatal, message, message});
    }
    ScratchDir dir;
    for (const NameCase& test : cases) {
        SCOPED_TRACE(test.listed);
        // Starting without a store makes each case create the folder anew, and leaves exactly one
        // file for the list to find.
        fs::remove_all(store(dir));
        const console::RescueResult kept = console::storeRescue("picture", test.how, test.report);
        // An assertion and not an expectation, since the lines below dereference the path.
        ASSERT_TRUE(kept.path.has_value()) << kept.message;
        EXPECT_EQ(kept.message, "zebo: the unsaved picture was kept in " + *kept.path);
        EXPECT_EQ(readFile(*kept.path), "picture");
        const auto listed = console::listRescued(store(dir));
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].path, *kept.path);
        EXPECT_EQ(listed[0].how, test.listed);
    }
}

TEST(RescueStore, NamesNeverCollideWithinOneSecondOrOneProcess) {
    ScratchDir dir;
    std::vector<std::string> paths;
    // The loop is quick enough that many files share a second, so the time alone cannot keep their
    // names apart. 150 also stays below the limit of 200, so no file is pruned.
    for (int i = 0; i < 150; ++i) {
        const auto kept = console::storeRescue(std::to_string(i), Departure::quit);
        ASSERT_TRUE(kept.path.has_value()) << kept.message;
        paths.push_back(*kept.path);
    }
    // Reading starts only after the last store, so a later picture written over an earlier one
    // would show up as the wrong number.
    for (int i = 0; i < 150; ++i) {
        EXPECT_EQ(readFile(paths[i]), std::to_string(i));
    }
    EXPECT_EQ(console::listRescued(store(dir)).size(), 150u);
}

TEST(RescueStore, FolderIsPrivateAndFilesToo) {
    ScratchDir dir;
    // With an empty umask, the modes seen below are the ones the store asks for itself. The old
    // mask returns before the first assertion, which could otherwise leave the test early with it
    // still changed.
    const mode_t mask = ::umask(0);  // whatever the umask would allow
    const auto kept = console::storeRescue("picture", Departure::quit);
    ::umask(mask);
    ASSERT_TRUE(kept.path.has_value());
    EXPECT_EQ(modeOf(store(dir)), 0700u);
    EXPECT_EQ(modeOf((dir.path() / "state").string()), 0700u);
    EXPECT_EQ(modeOf(*kept.path), 0600u);
}

TEST(RescueStore, KeepsTheNewest200AndListsNewestFirst) {
    ScratchDir dir;
    fs::create_directories(store(dir));
    // 205 older rescue files, a second apart, the oldest first.
    for (int i = 0; i < 205; ++i) {
        // The time and the number after it both rise with i, so the 205 names differ. The function
        // gives the name without its extension.
        const std::string path =
            store(dir) + "/" +
            console::rescueFileName(1700000000 + i, 1000 + i, 0, Departure::quit, {}) + ".txt";
        writeFile(path, std::to_string(i));
        const timespec times[2] = {{1700000000 + i, 0}, {1700000000 + i, 0}};
        // Gives the file the same time as its name, so that both agree on which file is older.
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    writeFile(store(dir) + "/notes.txt", "not a rescue file");
    // Storing one more makes 206 rescue files, and that call brings them down to 200. The notes
    // file must neither count towards the limit nor be deleted.
    const auto kept = console::storeRescue("newest", Departure::open);
    ASSERT_TRUE(kept.path.has_value());

    const auto listed = console::listRescued(store(dir));
    ASSERT_EQ(listed.size(), 200u);
    EXPECT_EQ(listed[0].path, *kept.path);
    // The six oldest went; the rest follow newest first.
    for (std::size_t i = 1; i < listed.size(); ++i) {
        // Contents are the loop numbers from above: place 1 holds 204 and place 199 holds 6, so 0
        // to 5 are the ones removed.
        EXPECT_EQ(readFile(listed[i].path), std::to_string(205 - i)) << i;
    }
    EXPECT_TRUE(fs::exists(store(dir) + "/notes.txt"));
}

TEST(RescueStore, WhenNothingCanBeKeptTheMessageSaysWhy) {
    ScratchDir dir;
    fs::create_directories(dir.path() / "state");
    // Without write permission on the parent, the store's folder cannot be created in it.
    ASSERT_EQ(::chmod((dir.path() / "state").c_str(), 0555), 0);
    // Lets another user pass through the scratch folder, so the refusal comes from the state
    // folder below it.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    // Root is not held back by permission bits, so the refusal can only be seen as an ordinary
    // user.
    EXPECT_TRUE(asNobody([&] {
        const auto refused = console::storeRescue("picture", Departure::quit);
        EXPECT_FALSE(refused.path.has_value());
        EXPECT_EQ(refused.message, "zebo: the unsaved picture could not be kept: cannot make " +
                                       store(dir) + ": Permission denied");
    }));
    // With neither variable, the password database's home folder, which
    // for nobody does not exist and cannot be made.
    const passwd* nobody = ::getpwuid(nobodyId);
    if (nobody == nullptr || fs::exists(nobody->pw_dir)) {
        GTEST_SKIP() << "nobody has a home folder here";
    }
    // Copied because getpwuid returns static storage that a later lookup may overwrite.
    const std::string home = nobody->pw_dir;
    Environment state("XDG_STATE_HOME", nullptr);
    Environment noHome("HOME", nullptr);
    EXPECT_TRUE(asNobody([&] {
        const auto refused = console::storeRescue("picture", Departure::quit);
        EXPECT_FALSE(refused.path.has_value());
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        // The rest of the message depends on the system's folders.
        EXPECT_EQ(refused.message.rfind(
                      "zebo: the unsaved picture could not be kept: cannot make " + home, 0),
                  0u)
            << refused.message;
    }));
}

// --- Recovery copies -------------------------------------------------------

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& path : filesIn(folder)) {
        names.push_back(path.filename().string());
    }
    // Directory order is unspecified; sorting lets the tests use fixed places. For names alike up
    // to the extension, .lock comes before .txt.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(RecoveryCopy, HoldsTheLatestPictureBesideItsLockAndGoesAtTheEnd) {
    ScratchDir dir;
    console::RecoveryCopy copy;
    ASSERT_TRUE(copy.write("first"));
    ASSERT_TRUE(copy.write("second"));
    const auto names = namesIn(store(dir));
    ASSERT_EQ(names.size(), 2u);
    const std::string stem = "recovery-" + std::to_string(::getpid()) + "-";
    EXPECT_TRUE(names[0].starts_with(stem) && names[0].ends_with(".lock")) << names[0];
    EXPECT_TRUE(names[1].starts_with(stem) && names[1].ends_with(".txt")) << names[1];
    EXPECT_EQ(readFile(store(dir) + "/" + names[1]), "second");
    EXPECT_EQ(modeOf(store(dir) + "/" + names[1]), 0600u);

    // The program runs: a start now leaves the copy alone.
    EXPECT_TRUE(console::recoverLeftovers().empty());
    EXPECT_EQ(namesIn(store(dir)), names);

    // Takes away the picture only. The lock goes with end(), so the two calls are checked one
    // after the other.
    copy.remove();
    EXPECT_EQ(namesIn(store(dir)).size(), 1u) << "the lock stays for the run";
    copy.end();
    EXPECT_TRUE(namesIn(store(dir)).empty());
}

TEST(RecoveryCopy, CopyOfAProgramThatDiedBecomesARecoveredRescueFile) {
    ScratchDir dir;
    // Empties the stdio buffers first, so the child does not inherit output that the parent has
    // yet to write.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit runs no destructors, so the copy's cleanup is skipped and its files stay behind. The
    // exit status tells the parent whether the write worked.
    if (child == 0) {
        // Dies with its copy written, as a kill -9 would leave it.
        console::RecoveryCopy copy;
        ::_exit(copy.write("the picture") ? 0 : 1);
    }
    int status = 0;
    // Recovery must not start before the child is gone, because a living program's copy is left
    // alone.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(namesIn(store(dir)).size(), 2u);

    const std::vector<std::string> said = console::recoverLeftovers();
    const auto listed = console::listRescued(store(dir));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].how, "recovered after a crash");
    // The name carries the process number of the program that died, not of the one that recovered
    // its picture.
    EXPECT_NE(listed[0].path.find("-" + std::to_string(child) + "-recovered.txt"),
              std::string::npos)
        << listed[0].path;
    EXPECT_EQ(readFile(listed[0].path), "the picture");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0],
              "zebo: the unsaved picture of a run that was killed or crashed was "
              "recovered into " +
                  listed[0].path);
    EXPECT_EQ(namesIn(store(dir)).size(), 1u) << "the copy and its lock are gone";
    EXPECT_TRUE(console::recoverLeftovers().empty()) << "recovered once";
}

}  // namespace
