// The rescue store and the recovery copy, in a store of the test's own:
// where the store is, what a rescue file's name says and how the list
// reads it back, the newest 200 kept (by their names, whatever the files'
// times say), the permissions, the places a picture goes to when the store
// cannot be used, folders and files of other users, the reason given when
// nothing can be kept, and a recovery copy that becomes a rescue file only
// once its program is gone.
#include "console/files/rescue_store.h"
#include "console/files/recovery_copy.h"
#include "console/run/run_errors.h"
#include "support/as_user.h"
#include "support/full_disk.h"
#include "support/play_session.h"
#include "support/private_places.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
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

std::string passwordHome() {
    const passwd* user = ::getpwuid(::geteuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

uid_t ownerOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_uid;
}

// A folder made as root and given to the user and mode.
void makeFolder(const std::string& path, uid_t owner, mode_t mode) {
    fs::create_directories(path);
    ASSERT_EQ(::chown(path.c_str(), owner, owner), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// A rescue file named as this program names them, kept at that time.
std::string rescueFileAt(const std::string& folder, std::time_t when, long process,
                         const std::string& contents) {
    const std::string path =
        folder + "/" + console::rescueFileName(when, process, 0, Departure::quit, {}) + ".txt";
    writeFile(path, contents);
    return path;
}

// A year from now: later than any picture kept while a test runs (and
// within the 32-bit times of the WebAssembly build).
std::time_t nextYear() {
    return std::time(nullptr) + 366 * 86400;
}

void setFileTime(const std::string& path, std::time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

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

TEST(RescueStore, PlacesComeInTheirOrderEachOnce) {
    const std::string home = passwordHome();
    if (home.empty()) {
        GTEST_SKIP() << "the password database has no home folder for this user";
    }
    const std::string state = home + "/.local/state/zebo";
    const std::string uid = std::to_string(::geteuid());
    const std::string current = fs::current_path().string();
    struct Case {
        const char* name;
        const char* state;
        const char* home;
        const char* runtime;
        const char* temporary;
        std::vector<std::string> places;
    };
    const Case cases[] = {
        {"every variable",
         "/s",
         "/h",
         "/r",
         "/t",
         {"/s/zebo", state, "/r/zebo", "/t/zebo-" + uid, current}},
        {"HOME alone",
         nullptr,
         "/h",
         nullptr,
         nullptr,
         {"/h/.local/state/zebo", state, "/tmp/zebo-" + uid, current}},
        // Relative values are no values; the store from the password
        // database is the first place, and only once.
        {"relative values", "s", nullptr, "r", "t", {state, "/tmp/zebo-" + uid, current}},
    };
    ScratchDir dir;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Environment stateHome("XDG_STATE_HOME", test.state);
        Environment homeFolder("HOME", test.home);
        Environment runtime("XDG_RUNTIME_DIR", test.runtime);
        Environment temporary("TMPDIR", test.temporary);
        std::vector<std::string> paths;
        for (const console::RescuePlace& place : console::rescuePlaces()) {
            paths.push_back(place.path);
            // Only the current folder is never made.
            EXPECT_EQ(place.madeWhenMissing, place.path != current) << place.path;
        }
        EXPECT_EQ(paths, test.places);
    }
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
    ASSERT_EQ(::chmod(store(dir).c_str(), 0700), 0);  // as the program makes it, whatever the umask
    // 205 older rescue files, a second apart, the oldest first.
    for (int i = 0; i < 205; ++i) {
        const std::string path =
            store(dir) + "/" +
            console::rescueFileName(1700000000 + i, 1000 + i, 0, Departure::quit, {}) + ".txt";
        writeFile(path, std::to_string(i));
        const timespec times[2] = {{1700000000 + i, 0}, {1700000000 + i, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    writeFile(store(dir) + "/notes.txt", "not a rescue file");
    const auto kept = console::storeRescue("newest", Departure::open);
    ASSERT_TRUE(kept.path.has_value());

    const auto listed = console::listRescued(store(dir));
    ASSERT_EQ(listed.size(), 200u);
    EXPECT_EQ(listed[0].path, *kept.path);
    // The six oldest went; the rest follow newest first.
    for (std::size_t i = 1; i < listed.size(); ++i) {
        EXPECT_EQ(readFile(listed[i].path), std::to_string(205 - i)) << i;
    }
    EXPECT_TRUE(fs::exists(store(dir) + "/notes.txt"));
}

TEST(RescueStore, TheNewestAreTheLastNamedWhateverTheFilesTimesSay) {
    // 2023-11-14 and a year from now, a second apart from there on.
    constexpr std::time_t past = 1700000000;
    const std::time_t future = nextYear();
    struct Case {
        const char* name;
        std::time_t named;     // the first of the 205 names' times
        std::time_t modified;  // the first of their file times, counting down
        bool newOneFirst;      // is the new rescue's name the newest?
    };
    const Case cases[] = {
        // The older a name, the later its file time: copied files.
        {"file times the other way round", past, future + 1000, true},
        // Named in the future: the clock was stepped back since. The new
        // rescue is the oldest name, and is kept all the same.
        {"clock stepped back", future, past + 1000, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir dir;
        fs::create_directories(store(dir));
        ASSERT_EQ(::chmod(store(dir).c_str(), 0700), 0);
        for (int i = 0; i < 205; ++i) {
            const std::string path =
                rescueFileAt(store(dir), test.named + i, 1000 + i, std::to_string(i));
            setFileTime(path, test.modified - i);
        }
        const auto kept = console::storeRescue("newest", Departure::open);
        ASSERT_TRUE(kept.path.has_value()) << kept.message;
        EXPECT_EQ(kept.message, "zebo: the unsaved picture was kept in " + *kept.path);
        EXPECT_EQ(readFile(*kept.path), "newest");

        // 200 in all, the new one among them: the six oldest names went.
        const auto listed = console::listRescued(store(dir));
        ASSERT_EQ(listed.size(), 200u);
        std::vector<std::string> contents;
        for (const auto& picture : listed) {
            contents.push_back(readFile(picture.path));
        }
        std::vector<std::string> expected;
        for (int i = 204; i >= 6; --i) {
            expected.push_back(std::to_string(i));
        }
        expected.insert(test.newOneFirst ? expected.begin() : expected.end(), "newest");
        EXPECT_EQ(contents, expected);
    }
}

// The store's folder, opened as the program opens it.
console::file_system::Descriptor openStore(const ScratchDir& dir) {
    fs::create_directories(store(dir));
    EXPECT_EQ(::chmod(store(dir).c_str(), 0700), 0);
    return console::file_system::Descriptor(
        ::open(store(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Saturday 2025-01-04 10:00:00 in the test's time zone.
std::time_t januaryFourth() {
    std::tm local{};
    local.tm_year = 125;
    local.tm_mon = 0;
    local.tm_mday = 4;
    local.tm_hour = 10;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// Names a rescue at that time for that process as the store does, making
// an empty file under the name.
std::string placeAt(int folder, std::time_t when, long process, Departure how,
                    std::string_view report = {}) {
    std::string name;
    EXPECT_EQ(console::placeRescue(folder, when, process, how, report, name,
                                   [&](const std::string& tried) {
                                       const int fd = ::openat(folder, tried.c_str(),
                                                               O_WRONLY | O_CREAT | O_EXCL, 0600);
                                       if (fd < 0) {
                                           return errno;
                                       }
                                       ::close(fd);
                                       return 0;
                                   }),
              0);
    return name;
}

std::vector<std::string> listedNames(const ScratchDir& dir) {
    std::vector<std::string> listed;
    for (const auto& picture : console::listRescued(store(dir))) {
        listed.push_back(fs::path(picture.path).filename().string());
    }
    return listed;
}

TEST(RescueStore, PicturesOfOneSecondAreNumberedInTheOrderKeptWhateverRunKeptThem) {
    struct Kept {
        long process;
        Departure how;
        const char* report;
        const char* name;
    };
    struct Case {
        const char* why;
        std::vector<Kept> inOrder;
    };
    const Case cases[] = {
        {"one run, and another between its pictures",
         {{4242, Departure::open, "", "picture-2025-01-04-100000-4242-open.txt"},
          {4242, Departure::newPicture, "", "picture-2025-01-04-100000-4242-1-new.txt"},
          {77, Departure::quit, "", "picture-2025-01-04-100000-77-2-quit.txt"},
          {4242, Departure::fatal, "Bad file name",
           "picture-2025-01-04-100000-4242-3-error-bad-file-name.txt"},
          {4242, Departure::open, "", "picture-2025-01-04-100000-4242-4-open.txt"}}},
        // Compared as text, "1000" comes before "999", and a process number
        // that wrapped round comes before the one it followed.
        {"process numbers that grow by a digit",
         {{999, Departure::breakRequest, "", "picture-2025-01-04-100000-999-break.txt"},
          {1000, Departure::breakRequest, "", "picture-2025-01-04-100000-1000-1-break.txt"}}},
        {"process numbers that wrapped round",
         {{4194303, Departure::quit, "", "picture-2025-01-04-100000-4194303-quit.txt"},
          {301, Departure::quit, "", "picture-2025-01-04-100000-301-1-quit.txt"},
          {300, Departure::signal, "", "picture-2025-01-04-100000-300-2-signal.txt"}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.why);
        ScratchDir dir;
        const console::file_system::Descriptor folder = openStore(dir);
        ASSERT_TRUE(folder.valid());
        std::vector<std::string> newestFirst;
        for (const Kept& kept : test.inOrder) {
            EXPECT_EQ(placeAt(folder.get(), januaryFourth(), kept.process, kept.how, kept.report),
                      kept.name);
            newestFirst.insert(newestFirst.begin(), kept.name);
        }
        EXPECT_EQ(listedNames(dir), newestFirst);
        for (const auto& picture : console::listRescued(store(dir))) {
            EXPECT_EQ(picture.when, "2025-01-04 10:00:00");
        }
        // The claims on the numbers are gone with the moment.
        EXPECT_EQ(filesIn(store(dir)).size(), test.inOrder.size());
    }
}

TEST(RescueStore, NamesOfEarlierVersionsListInTheirOrderAndANewPictureComesAfterThem) {
    ScratchDir dir;
    const console::file_system::Descriptor folder = openStore(dir);
    ASSERT_TRUE(folder.valid());
    // As earlier versions named them: the time alone, the time and a
    // number, and a run's own numbers after its process number.
    for (const char* name :
         {"picture-2025-01-04-095959.txt", "picture-2025-01-04-100000-1.txt",
          "picture-2025-01-04-100000-55-2-quit.txt", "picture-2025-01-04-100000-55-open.txt"}) {
        writeFile(store(dir) + "/" + name, "");
    }
    EXPECT_EQ(placeAt(folder.get(), januaryFourth(), 7, Departure::quit),
              "picture-2025-01-04-100000-7-3-quit.txt");
    const std::vector<std::string> newestFirst = {
        "picture-2025-01-04-100000-7-3-quit.txt", "picture-2025-01-04-100000-55-2-quit.txt",
        "picture-2025-01-04-100000-1.txt", "picture-2025-01-04-100000-55-open.txt",
        "picture-2025-01-04-095959.txt"};
    EXPECT_EQ(listedNames(dir), newestFirst);
}

TEST(RescueStore, ANumberClaimedByAnotherRunIsNotTakenAndAStaleClaimGoes) {
    ScratchDir dir;
    const console::file_system::Descriptor folder = openStore(dir);
    ASSERT_TRUE(folder.valid());
    // Another run is naming the second's first rescue right now; a run that
    // died in that moment long ago left its claim on a number of another
    // second.
    const std::string held = store(dir) + "/.picture-2025-01-04-100000-0.claim";
    const std::string stale = store(dir) + "/.picture-2024-12-31-235959-0.claim";
    writeFile(held, "");
    writeFile(stale, "");
    setFileTime(stale, std::time(nullptr) - 3600);
    EXPECT_EQ(placeAt(folder.get(), januaryFourth(), 7, Departure::quit),
              "picture-2025-01-04-100000-7-1-quit.txt");
    EXPECT_TRUE(fs::exists(held));
    EXPECT_FALSE(fs::exists(stale));
}

// Root becomes nobody for these, whose home folder does not exist: a
// picture that leaves the store can then go to no home folder, the test's
// or the user's.
bool canBeNobodyWithoutAHome() {
    const passwd* nobody = ::getpwuid(nobodyId);
    return ::geteuid() == 0 && nobody != nullptr && nobody->pw_dir != nullptr &&
           !fs::exists(nobody->pw_dir);
}

TEST(RescueStore, WhenNothingCanBeKeptTheMessageSaysWhy) {
    if (!canBeNobodyWithoutAHome()) {
        GTEST_SKIP() << "needs root, to become nobody, whose home folder does not exist";
    }
    ScratchDir dir;
    PrivatePlaces places(dir);
    fs::create_directories(dir.path() / "state");
    ASSERT_EQ(::chmod((dir.path() / "state").c_str(), 0555), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    // Every other place is closed too: no runtime folder, another user's
    // folder where nobody's would be under the temporary folder, and a
    // current folder of another user.
    Environment runtime("XDG_RUNTIME_DIR", nullptr);
    makeFolder(places.temporary() + "/zebo-65534", 0, 0755);
    makeFolder(places.current(), 0, 0755);
    const std::string elsewhere = "; cannot make /nonexistent: Permission denied; " +
                                  places.temporary() + "/zebo-65534 belongs to another user; " +
                                  places.current() + " belongs to another user";
    EXPECT_TRUE(asNobody([&] {
        const auto refused = console::storeRescue("picture", Departure::quit);
        EXPECT_FALSE(refused.path.has_value());
        EXPECT_EQ(refused.message, "zebo: the unsaved picture could not be kept: cannot make " +
                                       store(dir) + ": Permission denied" + elsewhere);
    }));
    // With neither variable, the password database's home folder, which
    // for nobody does not exist and cannot be made.
    Environment state("XDG_STATE_HOME", nullptr);
    Environment noHome("HOME", nullptr);
    EXPECT_TRUE(asNobody([&] {
        const auto refused = console::storeRescue("picture", Departure::quit);
        EXPECT_FALSE(refused.path.has_value());
        EXPECT_EQ(refused.message,
                  "zebo: the unsaved picture could not be kept: cannot make "
                  "/nonexistent: Permission denied; " +
                      places.temporary() + "/zebo-65534 belongs to another user; " +
                      places.current() + " belongs to another user");
    }));
}

TEST(RescueStore, AStoreThatCannotBeUsedSendsThePictureToTheNextPlace) {
    if (!canBeNobodyWithoutAHome()) {
        GTEST_SKIP() << "needs root, to become nobody, whose home folder does not exist";
    }
    enum class Next { runtime, temporary, current };
    struct Case {
        const char* name;
        // Sets the case up as root; the reason the store cannot be used.
        std::function<std::string(const ScratchDir&, const PrivatePlaces&)> setUp;
        Next next;
    };
    const Case cases[] = {
        {"XDG_STATE_HOME is /proc/1",
         [](const ScratchDir&, const PrivatePlaces&) {
             ::setenv("XDG_STATE_HOME", "/proc/1", 1);
             return std::string("cannot make /proc/1/zebo: ");
         },
         Next::runtime},
        {"XDG_STATE_HOME is a file",
         [](const ScratchDir& dir, const PrivatePlaces&) {
             writeFile(dir.file("file"), "a file");
             ::setenv("XDG_STATE_HOME", dir.file("file").c_str(), 1);
             return "cannot make " + dir.file("file") + "/zebo: Not a directory";
         },
         Next::runtime},
        {"HOME is /",
         [](const ScratchDir&, const PrivatePlaces&) {
             ::unsetenv("XDG_STATE_HOME");
             ::setenv("HOME", "/", 1);
             return std::string("cannot make /.local");
         },
         Next::runtime},
        {"the store is another user's",
         [](const ScratchDir& dir, const PrivatePlaces&) {
             makeFolder(store(dir), 0, 0777);
             return store(dir) + " belongs to another user";
         },
         Next::runtime},
        {"the store is open to others",
         [](const ScratchDir& dir, const PrivatePlaces&) {
             makeFolder(store(dir), nobodyId, 0777);
             return "other users may write to " + store(dir);
         },
         Next::runtime},
        {"the store is open to the group",
         [](const ScratchDir& dir, const PrivatePlaces&) {
             makeFolder(store(dir), nobodyId, 0770);
             return "other users may write to " + store(dir);
         },
         Next::runtime},
        {"no runtime folder either",
         [](const ScratchDir&, const PrivatePlaces&) {
             ::setenv("XDG_STATE_HOME", "/proc/1", 1);
             ::unsetenv("XDG_RUNTIME_DIR");
             return std::string("cannot make /proc/1/zebo: ");
         },
         Next::temporary},
        {"another user's folders in the runtime and temporary folders",
         [](const ScratchDir& dir, const PrivatePlaces& places) {
             makeFolder(store(dir), 0, 0755);
             makeFolder(places.runtime() + "/zebo", 0, 0755);
             makeFolder(places.temporary() + "/zebo-65534", 0, 0755);
             return store(dir) + " belongs to another user";
         },
         Next::current},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir dir;
        PrivatePlaces places(dir);
        Environment state("XDG_STATE_HOME", std::getenv("XDG_STATE_HOME"));
        Environment home("HOME", std::getenv("HOME"));
        Environment runtime("XDG_RUNTIME_DIR", places.runtime().c_str());
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        makeFolder((dir.path() / "state").string(), 0, 0755);
        makeFolder(places.runtime(), nobodyId, 0700);
        makeFolder(places.current(), nobodyId, 0700);
        const std::string why = test.setUp(dir, places);
        const std::string folder = test.next == Next::runtime ? places.runtime() + "/zebo"
                                   : test.next == Next::temporary
                                       ? places.temporary() + "/zebo-65534"
                                       : places.current();
        EXPECT_TRUE(asNobody([&] {
            const auto kept = console::storeRescue("picture", Departure::quit);
            ASSERT_TRUE(kept.path.has_value()) << kept.message;
            EXPECT_EQ(fs::path(*kept.path).parent_path().string(), folder);
            const std::string said = "zebo: the unsaved picture was kept in " + *kept.path +
                                     ", since the rescue store cannot be used: " + why;
            EXPECT_EQ(kept.message.substr(0, said.size()), said);
            EXPECT_EQ(readFile(*kept.path), "picture");
            EXPECT_EQ(modeOf(*kept.path), 0600u);
            EXPECT_EQ(ownerOf(*kept.path), nobodyId);
            const auto listed = console::listRescuedEverywhere();
            ASSERT_EQ(listed.size(), 1u);
            EXPECT_EQ(listed[0].path, *kept.path);
        }));
    }

    // A full store: the write fails there, and the picture goes on.
    ScratchDir dir;
    PrivatePlaces places(dir);
    Environment runtime("XDG_RUNTIME_DIR", places.runtime().c_str());
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    makeFolder(places.runtime(), nobodyId, 0700);
    FullDisk full(dir.path() / "state");
    ASSERT_TRUE(full.mounted()) << "mounting a tmpfs: " << std::strerror(errno);
    makeFolder((dir.path() / "state").string(), 0, 0755);
    makeFolder(store(dir), nobodyId, 0700);
    writeFile((dir.path() / "state" / "filler").string(), std::string(4096, 'f'));
    EXPECT_TRUE(asNobody([&] {
        const auto kept = console::storeRescue(std::string(8192, 'p'), Departure::quit);
        ASSERT_TRUE(kept.path.has_value()) << kept.message;
        EXPECT_EQ(kept.message, "zebo: the unsaved picture was kept in " + *kept.path +
                                    ", since the rescue store cannot be used: " + store(dir) +
                                    ": No space left on device");
        EXPECT_EQ(fs::path(*kept.path).parent_path().string(), places.runtime() + "/zebo");
        EXPECT_EQ(readFile(*kept.path), std::string(8192, 'p'));
        EXPECT_TRUE(filesIn(store(dir)).empty()) << "nothing left in the full store";
    }));
}

TEST(RescueStore, AFolderOrAFileOfAnotherUserIsNeitherUsedNorListed) {
    ScratchDir dir;
    PrivatePlaces places(dir);
    if (::geteuid() != 0 || !places.homeIsPrivate()) {
        GTEST_SKIP() << "needs root, to give files to another user";
    }
    const std::string homeStore = places.home() + "/.local/state/zebo";
    // Planted by another user, named as the newest of all.
    const auto plant = [](const std::string& folder, const std::string& name) {
        const std::string path = folder + "/" + name;
        writeFile(path, "planted");
        EXPECT_EQ(::chown(path.c_str(), nobodyId, nobodyId), 0);
        return path;
    };
    const std::string newestName =
        console::rescueFileName(nextYear(), 1, 0, Departure::quit, {}) + ".txt";
    struct Case {
        const char* name;
        uid_t owner;
        mode_t mode;
        const char* why;  // after the store's path; empty: the store is used
    };
    const Case cases[] = {
        {"another user's folder open to all", nobodyId, 0777, " belongs to another user"},
        {"another user's private folder", nobodyId, 0700, " belongs to another user"},
        {"the user's own folder open to all", 0, 0777, ""},
        {"the user's own folder open to the group", 0, 0770, ""},
        {"the user's own private folder", 0, 0700, nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        fs::remove_all(dir.path() / "state");
        fs::remove_all(dir.path() / "places" / "home" / ".local");
        makeFolder((dir.path() / "state").string(), 0, 0755);
        makeFolder(store(dir), test.owner, test.mode);
        plant(store(dir), newestName);
        // A recovery copy of another user's, its program gone.
        plant(store(dir), "recovery-1-planted.txt");

        EXPECT_TRUE(console::recoverLeftovers().empty());
        EXPECT_TRUE(fs::exists(store(dir) + "/recovery-1-planted.txt")) << "not taken";
        const auto kept = console::storeRescue("mine", Departure::quit);
        ASSERT_TRUE(kept.path.has_value()) << kept.message;
        if (test.why == nullptr) {
            EXPECT_EQ(kept.message, "zebo: the unsaved picture was kept in " + *kept.path);
            EXPECT_EQ(fs::path(*kept.path).parent_path().string(), store(dir));
        } else {
            const std::string why = *test.why != '\0' ? store(dir) + test.why
                                                      : "other users may write to " + store(dir);
            EXPECT_EQ(kept.message, "zebo: the unsaved picture was kept in " + *kept.path +
                                        ", since the rescue store cannot be used: " + why);
            EXPECT_EQ(fs::path(*kept.path).parent_path().string(), homeStore);
        }
        // Only the user's own picture is listed, and so --recover opens it.
        const auto listed = console::listRescuedEverywhere();
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].path, *kept.path);
        EXPECT_EQ(readFile(store(dir) + "/" + newestName), "planted") << "left alone";
    }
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

namespace {

// Runs the body in a child that then dies as a kill -9 would leave it:
// its recovery copy written, its lock let go.
bool dies(const std::function<bool()>& body) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

}  // namespace

namespace {

TEST(RecoveryCopy, ARecoveredPictureIsKeptHoweverOldItsLastCopy) {
    ScratchDir dir;
    fs::create_directories(store(dir));
    ASSERT_EQ(::chmod(store(dir).c_str(), 0700), 0);
    // 200 rescue files named a year from now: each newer than the copy below.
    for (int i = 0; i < 200; ++i) {
        rescueFileAt(store(dir), nextYear() + i, 1000 + i, std::to_string(i));
    }
    ASSERT_TRUE(dies([] {
        console::RecoveryCopy copy;
        return copy.write("the picture");
    }));
    const std::vector<std::string> said = console::recoverLeftovers();
    ASSERT_EQ(said.size(), 1u);
    const std::string path = said[0].substr(said[0].rfind(' ') + 1);
    EXPECT_EQ(readFile(path), "the picture");
    const auto listed = console::listRescued(store(dir));
    ASSERT_EQ(listed.size(), 200u);
    EXPECT_EQ(listed.back().path, path) << "the oldest name, and kept";
    EXPECT_EQ(readFile(listed.front().path), "199");
}

TEST(RecoveryCopy, GoesWhereARescueWouldAndIsRecoveredFromThere) {
    if (!canBeNobodyWithoutAHome()) {
        GTEST_SKIP() << "needs root, to become nobody, whose home folder does not exist";
    }
    ScratchDir dir;
    PrivatePlaces places(dir);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    makeFolder(places.runtime(), nobodyId, 0700);
    const std::string runtimeStore = places.runtime() + "/zebo";
    // The first copy goes to the store; the store fills up, and the next
    // copy goes on to the runtime folder, and the old one goes.
    FullDisk full(dir.path() / "state");
    ASSERT_TRUE(full.mounted()) << "mounting a tmpfs: " << std::strerror(errno);
    makeFolder((dir.path() / "state").string(), 0, 0755);
    makeFolder(store(dir), nobodyId, 0700);
    EXPECT_TRUE(asNobody([&] {
        ASSERT_TRUE(dies([&] {
            console::RecoveryCopy copy;
            if (!copy.write("small") || filesIn(store(dir)).size() != 2) {
                return false;
            }
            // Filled up by a big picture that no longer fits beside the first.
            return copy.write(std::string(8192, 'b'));
        }));
        EXPECT_TRUE(filesIn(store(dir)).empty()) << "the old copy and its lock went";
        const std::vector<std::string> said = console::recoverLeftovers();
        ASSERT_EQ(said.size(), 1u);
        const auto listed = console::listRescuedEverywhere();
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(fs::path(listed[0].path).parent_path().string(), runtimeStore);
        EXPECT_EQ(listed[0].how, "recovered after a crash");
        EXPECT_EQ(readFile(listed[0].path), std::string(8192, 'b'));
        EXPECT_EQ(said[0],
                  "zebo: the unsaved picture of a run that was killed or crashed was "
                  "recovered into " +
                      listed[0].path);
    }));
}

}  // namespace
