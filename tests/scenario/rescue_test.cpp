// No picture is lost through the play host: each way a picture can leave
// the screen keeps it in the rescue store (in the picture-file format, its
// name saying how it left), and a run can start with a picture file opened
// exactly as the menu's open would open it.
#include "console/files/rescue_store.h"
#include "host/play/play_run.h"
#include "support/play_session.h"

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

}  // namespace
