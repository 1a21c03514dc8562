// How runs end: the break report, the fatal report's exact bytes, the
// status codes, and the rescue of an unsaved picture.
#include "support/play_session.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

TEST(ProgramEnd, CtrlBreakWritesBreakAndExitsZeroWithoutKeyWait) {
    const PlayResult run = play("Right Ctrl+Break Left");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "*Break*") << "no location, no key wait when output is redirected";
    // The cursor starts at screen column 10, so one Right puts it at 11; a Left that still ran
    // would have moved it back to 10.
    EXPECT_TRUE(cellShows(run.screen, 3, 11, '#', 15)) << "the Left after the break never ran";
}

TEST(ProgramEnd, CtrlBreakInTheMenu) {
    const PlayResult run = play("Esc Ctrl+Break");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "*Break*");
}

TEST(ProgramEnd, FatalReportHasItsExactForm) {
    // An empty file name at the save prompt: error 52 under line mark 20.
    ScratchDir dir;
    // Esc opens the menu on its first entry, two Downs reach the third and Space picks it; Enter
    // then submits the empty line.
    const PlayResult run = play("Esc Down Down Space Enter", dir);
    // A fatal report still counts as a normal end: 2 means a script error and 3 a script that ran
    // out at a key wait.
    EXPECT_EQ(run.status, 0);
    const std::string head =
        "\r\nBad file name or number in line 20 of module ZEBO     at address ";
    // Nine characters of address, as in 0000:0000, and the closing CR LF. This must stop the test
    // on a mismatch, since the substr calls below throw on output that is too short.
    ASSERT_EQ(run.out.size(), head.size() + 9 + 2) << run.out;
    EXPECT_EQ(run.out.substr(0, head.size()), head);
    // The address: segment and offset, four upper-case hexadecimal digits
    // each.
    const std::string address = run.out.substr(head.size(), 9);
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (i == 4) {
            EXPECT_EQ(address[i], ':');
        } else {
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(address[i])) ||
                        (address[i] >= 'A' && address[i] <= 'F'))
                << address;
        }
    }
    EXPECT_EQ(run.out.substr(run.out.size() - 2), "\r\n");
}

TEST(ProgramEnd, EachCallSiteHasItsOwnFixedAddress) {
    const std::string save = play("Esc Down Down Space Enter").out;
    const std::string open = play("Esc Down Space Enter").out;
    EXPECT_EQ(save, play("Esc Down Down Space Enter").out) << "the same site, the same address";
    // The last 11 characters are the address and CR LF, so the comparison leaves out the message
    // text.
    EXPECT_NE(save.substr(save.size() - 11), open.substr(open.size() - 11));
}

TEST(ProgramEnd, FatalEndRescuesAnUnsavedPicture) {
    ScratchDir dir;
    // The minus key lowers the colour from 15 to 14 before Space paints.
    const PlayResult run = play("- Space Right Esc Down Down Space Enter", dir);
    EXPECT_EQ(run.status, 0);
    const auto files = rescueFiles(dir);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(run.err.find(files[0].string()), std::string::npos) << run.err;
    // The picture in the picture-file format: cell (1, 1) holds 14.
    const std::string text = readFile(files[0].string());
    // The extra byte is the second digit of 14; the other 399 cells are a one-digit 0.
    EXPECT_EQ(text.size(), 1620u + 1);
    EXPECT_EQ(text.substr(0, 9), " 14 , 0 ,");
}

TEST(ProgramEnd, BreakRescuesButAnEmptyPictureIsNotRescued) {
    ScratchDir dir;
    play("Space Ctrl+Break", dir);
    EXPECT_EQ(rescueFiles(dir).size(), 1u);

    // A fresh folder, because the first one already holds a rescued picture.
    ScratchDir empty;
    // The second Space on the same cell sets it back to 0, leaving nothing to keep.
    play("Space Space Ctrl+Break", empty);
    EXPECT_TRUE(rescueFiles(empty).empty());
}

TEST(ProgramEnd, ScriptErrorsExitTwoBeforeAnythingRuns) {
    const PlayResult run = play("Right\n  Bogus+Key");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(":2: Bogus+Key"), std::string::npos) << run.err;
}

}  // namespace
