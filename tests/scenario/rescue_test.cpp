// No picture is lost through the play host: each way a picture can leave
// the screen keeps it in the rescue store (in the picture-file format, its
// name saying how it left), wherever the rescued pictures are the list and
// --recover find them, and a run can start with a picture file opened
// exactly as the menu's open would open it.
#include "console/files/rescue_store.h"
#include "host/desktop/rescued_pictures.h"
#include "program/play_run.h"
#include "support/play_session.h"
#include "support/private_places.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

namespace {

using namespace testing_support;

// Space paints (1, 1) in colour 15; Right Space paints (1, 2).
const std::string paintOne = "Space ";
const std::string paintTwo = "Space Right Space ";

Cells cellsWith(std::initializer_list<int> painted) {
    Cells cells(400, 0);
    for (const int k : painted) {
        cells[k] = 15;
    }
    return cells;
}

struct LeaveCase {
    const char* name;
    std::string keys;  // "@" stands for a picture file of 7s in the scratch folder
    Cells kept;
    std::string how;  // as `zebo rescued` lists it
};
void PrintTo(const LeaveCase& test, std::ostream* os) {
    *os << test.name;
}

class PictureLeaves : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(PictureLeaves, TheUnsavedPictureIsKeptAndSaysHowItLeft) {
    const LeaveCase& test = GetParam();
    ScratchDir dir;
    writeFile(dir.file("sevens.txt"), savedFile(Cells(400, 7)));
    writeFile(dir.file("short.txt"), savedFile(Cells(400, 7)).substr(0, 600));
    std::string keys = test.keys;
    for (std::size_t at = keys.find('@'); at != std::string::npos; at = keys.find('@')) {
        keys.replace(at, 1, dir.file(""));
    }
    const PlayResult run = play(keys, dir);
    const auto files = rescueFiles(dir);
    ASSERT_EQ(files.size(), 1u) << run.err;
    EXPECT_EQ(readFile(files[0].string()), savedFile(test.kept));
    EXPECT_EQ(run.err, "zebo: the unsaved picture was kept in " + files[0].string() + "\n");
    const auto listed = console::listRescued((dir.path() / "state" / "zebo").string());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].how, test.how);
}

INSTANTIATE_TEST_SUITE_P(
    Rescue, PictureLeaves,
    ::testing::Values(LeaveCase{"Quit", paintTwo + quitKeys(), cellsWith({0, 1}), "quit"},
                      // The picture before the new one; the empty one after it is not kept.
                      LeaveCase{"NewPicture", paintTwo + newKeys() + quitKeys(), cellsWith({0, 1}),
                                "new picture"},
                      LeaveCase{"AnOpenThatReplacesIt", paintOne + openKeys("@sevens.txt"),
                                cellsWith({0}), "open"},
                      LeaveCase{"AnOpenThatFailsPartWay", paintOne + openKeys("@short.txt"),
                                cellsWith({0}), "Input past end of file"},
                      LeaveCase{"AFatalReport", paintTwo + menuEntry(3) + "Enter",
                                cellsWith({0, 1}), "Bad file name or number"},
                      LeaveCase{"ABreak", paintTwo + "Ctrl+Break", cellsWith({0, 1}), "break"},
                      // Changed after it was saved: what the file holds is not the picture.
                      LeaveCase{"QuitAfterChangesSinceTheSave",
                                paintOne + saveKeys("@p.txt") + "Right Space " + quitKeys(),
                                cellsWith({0, 1}), "quit"}),
    [](const auto& info) { return info.param.name; });

TEST(Rescue, APictureThatAFileHoldsOrThatIsAll0IsNotKept) {
    const std::string cases[] = {
        paintOne + saveKeys("@p.txt") + quitKeys(),
        paintOne + saveKeys("@p.txt") + newKeys() + quitKeys(),
        openKeys("@p.txt") + "Ctrl+Break",
        paintOne + "Space " + newKeys() + quitKeys(),
    };
    for (std::string keys : cases) {
        SCOPED_TRACE(keys);
        ScratchDir dir;
        for (std::size_t at = keys.find('@'); at != std::string::npos; at = keys.find('@')) {
            keys.replace(at, 1, dir.file(""));
        }
        const PlayResult run = play(keys, dir);
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(rescueFiles(dir).empty()) << run.err;
        EXPECT_EQ(run.err, "");
    }
}

// --- Starting with a picture file ----------------------------------------

PlayResult playStartingWith(const std::string& script, const std::string& file,
                            const ScratchDir& dir) {
    std::ostringstream out;
    std::ostringstream err;
    PlayResult result;
    // As typed: the menu's open is what it must match.
    result.status = host::play::runScript(script, "script", dir.file("final.raw"), out, err,
                                          console::PictureName{file, false});
    result.out = out.str();
    result.err = err.str();
    result.screen = readRaw(dir.file("final.raw"));
    return result;
}

// Every cell a colour of its own, so that any cell in the wrong place shows.
Cells distinctCells() {
    Cells cells(400);
    for (int k = 0; k < 400; ++k) {
        cells[k] = 1 + (k * 37) % 247;
    }
    return cells;
}

TEST(StartFile, ScreenIsTheOneTheMenusOpenGivesAtTheFirstKeyWait) {
    ScratchDir dir;
    writeFile(dir.file("p.txt"), savedFile(distinctCells()));
    const PlayResult started = playStartingWith("", dir.file("p.txt"), dir);
    const PlayResult opened = play(openKeys(dir.file("p.txt")), dir);
    EXPECT_EQ(started.status, 3);
    ASSERT_EQ(started.screen.size(), 64000u);
    EXPECT_TRUE(started.screen == opened.screen) << "the screens differ";
    expectFrame(started.screen);
}

TEST(StartFile, MenuStillOpensOnTheFirstEntry) {
    ScratchDir dir;
    writeFile(dir.file("p.txt"), savedFile(distinctCells()));
    const PlayResult run = playStartingWith("Esc", dir.file("p.txt"), dir);
    EXPECT_EQ(rowText(run.screen, 19, 2, 6, 14), "NOVO  ");
    EXPECT_EQ(rowText(run.screen, 20, 2, 6, 15), "ABRIR ");
}

TEST(StartFile, OpenedPictureIsWhatTheFileHoldsSoQuittingKeepsNothing) {
    ScratchDir dir;
    writeFile(dir.file("p.txt"), savedFile(distinctCells()));
    const PlayResult run = playStartingWith(quitKeys(), dir.file("p.txt"), dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(rescueFiles(dir).empty()) << run.err;
}

TEST(StartFile, AFailedOpenEndsWithTheReportOfTheMenusOpen) {
    ScratchDir dir;
    writeFile(dir.file("short.txt"), savedFile(distinctCells()).substr(0, 900));
    for (const std::string& name :
         {dir.file("missing.txt"), dir.file("short.txt"), std::string(), std::string("a+b")}) {
        SCOPED_TRACE(name);
        const PlayResult started = playStartingWith("", name, dir);
        const PlayResult opened = play(menuEntry(2) + "\"" + name + "\" Enter", dir);
        EXPECT_EQ(started.status, 0);
        EXPECT_FALSE(started.out.empty());
        EXPECT_EQ(started.out, opened.out);
    }
}

// --- Rescued pictures in every place -------------------------------------

TEST(Rescue, TheListAndRecoverLookInEveryPlace) {
    ScratchDir dir;
    PrivatePlaces places(dir);
    if (!places.homeIsPrivate()) {
        GTEST_SKIP() << "needs root, to put a scratch folder in place of the home folder";
    }
    struct Place {
        std::string folder;
        int day;  // of January 2025, when its picture was kept
    };
    const Place placed[] = {
        {dir.file("state/zebo"), 3},
        {places.home() + "/.local/state/zebo", 1},
        {places.runtime() + "/zebo", 5},
        {places.temporary() + "/zebo-" + std::to_string(::geteuid()), 2},
        {places.current(), 4},
    };
    std::string paths[6];  // by day
    for (const Place& place : placed) {
        std::filesystem::create_directories(place.folder);
        ASSERT_EQ(::chmod(place.folder.c_str(), 0700), 0);
        paths[place.day] = place.folder + "/picture-2025-01-0" + std::to_string(place.day) +
                           "-120000-" + std::to_string(100 + place.day) + "-quit.txt";
        writeFile(paths[place.day], savedFile(Cells(400, place.day)));
    }
    // The copy of a run that died, in the temporary place, is recovered there.
    const std::string copy = placed[3].folder + "/recovery-99999999-dead.txt";
    writeFile(copy, savedFile(Cells(400, 6)));

    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(host::listRescuedPictures(out, err), 0);
    std::istringstream lines(out.str());
    std::vector<std::string> listed;
    for (std::string line; std::getline(lines, line);) {
        listed.push_back(line);
    }
    ASSERT_EQ(listed.size(), 6u) << out.str() << err.str();
    const std::string recovered = listed[0].substr(listed[0].rfind("  ") + 2);
    EXPECT_EQ(std::filesystem::path(recovered).parent_path().string(), placed[3].folder);
    EXPECT_EQ(readFile(recovered), savedFile(Cells(400, 6)));
    EXPECT_EQ(err.str(),
              "zebo: the unsaved picture of a run that was killed or crashed was recovered into " +
                  recovered + "\n");
    // "quit" padded to the widest way of leaving listed.
    const std::string quit = "quit" + std::string(std::strlen("recovered after a crash") - 4, ' ');
    for (int day = 5; day >= 1; --day) {
        EXPECT_EQ(listed[6 - day],
                  "2025-01-0" + std::to_string(day) + " 12:00:00  " + quit + "  " + paths[day]);
    }

    // --recover opens the newest: the recovered one, then, once it is
    // gone, the one in the runtime folder.
    std::ostringstream ignored;
    EXPECT_EQ(host::newestRescuedPicture(ignored), std::optional<std::string>(recovered));
    ASSERT_EQ(::unlink(recovered.c_str()), 0);
    EXPECT_EQ(host::newestRescuedPicture(ignored), std::optional<std::string>(paths[5]));
}

}  // namespace
