// Pointer actions are the keys they stand for: each pointer script, run
// through the play host, must give the same screen, files and exit status
// as the key script a user would type for it. The key scripts are worked
// out by hand from the layout (where the cells, the strip and the labels
// are) and from the state the editor is in at each press.
#include "support/play_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// The picture the cases with `opened` start from: 7 at (1, 2), the start
// colour 15 at (2, 3), 2.5 at (3, 5), 250 at (4, 7), 248 at (6, 2), 0
// everywhere else (the cursor's cell (1, 1) too).
std::string fixturePicture() {
    std::string text;
    for (int r = 1; r <= 20; ++r) {
        for (int c = 1; c <= 20; ++c) {
            std::string value = "0";
            if (r == 1 && c == 2) {
                value = "7";
            } else if (r == 2 && c == 3) {
                value = "15";
            } else if (r == 3 && c == 5) {
                value = "2.5";
            } else if (r == 4 && c == 7) {
                value = "250";
            } else if (r == 6 && c == 2) {
                value = "248";
            }
            text += " " + value + " ";
            text += c < 20 ? "," : "\r\n";
        }
    }
    return text;
}

struct PointerCase {
    const char* name;
    bool opened;          // starts by opening the fixture picture
    std::string pointer;  // the pointer script
    std::string keys;     // the keys it stands for
};

void PrintTo(const PointerCase& test, std::ostream* os) {
    *os << test.name;
}

struct Outcome {
    int status = -1;
    Screen screen;
    std::map<std::string, std::string> files;  // what the run wrote in its folder
};

std::string withFolder(std::string script, const ScratchDir& dir) {
    const std::string mark = "@DIR@";
    for (std::size_t at = script.find(mark); at != std::string::npos; at = script.find(mark)) {
        script.replace(at, mark.size(), dir.path().string());
    }
    return script;
}

Outcome run(const PointerCase& test, const std::string& script) {
    ScratchDir dir;
    writeFile(dir.file("p.txt"), fixturePicture());
    const std::string opening = test.opened ? openKeys(dir.file("p.txt")) : "";
    const PlayResult result = play(opening + withFolder(script, dir), dir);
    Outcome outcome{result.status, result.screen, {}};
    for (const fs::path& file : filesIn(dir.path())) {
        const std::string name = file.filename().string();
        if (fs::is_regular_file(file) && name != "final.raw" && name != "p.txt") {
            outcome.files[name] = readFile(file.string());
        }
    }
    return outcome;
}

class PointerAsKeys : public ::testing::TestWithParam<PointerCase> {};

TEST_P(PointerAsKeys, PointerScriptEqualsItsKeys) {
    const PointerCase& test = GetParam();
    const Outcome pointer = run(test, test.pointer);
    const Outcome keys = run(test, test.keys);
    ASSERT_EQ(keys.screen.size(), 64000u);
    EXPECT_EQ(pointer.status, keys.status);
    EXPECT_TRUE(pointer.screen == keys.screen) << "the screens differ";
    EXPECT_EQ(pointer.files, keys.files);
}

// Grid cell (R, C) is x 8(C+8) to 8(C+8)+7, y 8(R+1) to 8(R+1)+7; the
// preview's pixel (C+2, R+23) is cell (R, C).
INSTANTIATE_TEST_SUITE_P(
    Cells, PointerAsKeys,
    ::testing::Values(
        PointerCase{"PaintTheCursorsOwnCell", true, "click:75,20", "Space"},
        PointerCase{"PaintNeverClearsTheCursorsCell", true, "click:75,20 click:72,16", "Space"},
        PointerCase{"PaintOnTheColourTypesNoSpace", true, "click:88,24", "Down Right Right"},
        PointerCase{"PaintOn0", true, "click:143,55",
                    "Down Down Down Down " + repeat("Right", 8) + "Space"},
        PointerCase{"PaintOn2Point5", true, "click:104,32",
                    "Down Down " + repeat("Right", 4) + "Space"},
        PointerCase{"PaintOn250", true, "click:120,40",
                    "Down Down Down " + repeat("Right", 6) + "Space"},
        PointerCase{"PaintOnAnotherColour", true, "click:80,16", "Right Space"},
        PointerCase{"PaintThroughThePreview", true, "click:9,27",
                    "Down Down Down " + repeat("Right", 6) + "Space"},
        PointerCase{"KeysBeforeAPressAreReadFirst", false, "Right Right click:72,16",
                    "Right Right Left Left Space"},
        PointerCase{"EraseTheColour", true, "erase:88,24", "Down Right Right Space"},
        PointerCase{"Erase0TypesOnlyTheArrows", true, "erase:136,48",
                    "Down Down Down Down " + repeat("Right", 8)},
        PointerCase{"Erase2Point5", true, "erase:111,39",
                    "Down Down " + repeat("Right", 4) + "Space Space"},
        PointerCase{"Erase250", true, "erase:120,40",
                    "Down Down Down " + repeat("Right", 6) + "Space Space"},
        PointerCase{"EraseAnotherColour", true, "erase:80,16", "Right Space Space"},
        PointerCase{"EraseThroughThePreview", true, "erase:4,24", "Right Space Space"},
        PointerCase{"Pick0", true, "pick:136,48",
                    "Down Down Down Down " + repeat("Right", 8) + "Enter"},
        PointerCase{"Pick248", true, "pick:80,56", "Down Down Down Down Down Right Enter"},
        PointerCase{
            "PaintWithThePickedColour", true, "pick:104,32 click:72,16",
            "Down Down " + repeat("Right", 4) + "Enter Up Up " + repeat("Left", 4) + "Space"},
        PointerCase{"SnapshotsBetweenPresses", true, "click:80,16 snap:@DIR@/mid.raw click:88,24",
                    "Right Space snap:@DIR@/mid.raw Down Right"}),
    [](const auto& info) { return info.param.name; });

// The strip is x 1 to 247, y 1 to 4, colour x; the menu labels are text
// rows 19 to 22 (y 144 to 175), columns 2 to 7 (x 8 to 55).
INSTANTIATE_TEST_SUITE_P(
    StripWheelAndLabels, PointerAsKeys,
    ::testing::Values(
        PointerCase{"StripsLeftEnd", false, "click:1,1", repeat("-", 14)},
        PointerCase{"StripsRightEnd", false, "click:247,4", repeat("+", 232)},
        PointerCase{"StripAtTheColour", false, "click:15,3", ""},
        PointerCase{"LeftOfTheStrip", false, "click:0,2", ""},
        PointerCase{"RightOfTheStrip", false, "click:248,2", ""},
        PointerCase{"AboveAndBelowTheStrip", false, "click:100,0 click:100,5 click:15,6", ""},
        PointerCase{"EraseAndPickOnTheStrip", false, "erase:100,2 pick:100,2", ""},
        PointerCase{"WheelAway", false, "wheel:3", "+ + +"},
        PointerCase{"WheelTowards", false, "wheel:-2", "- -"},
        PointerCase{"WheelZero", false, "wheel:0", ""},
        PointerCase{"WheelInTheMenu", false, "Esc wheel:2 wheel:-1", "Esc Up Up Down"},
        PointerCase{"LabelFromEditModeHighlights", false, "click:30,164", "Esc Down Down"},
        PointerCase{"LabelFromEditModeStartsAtTheRememberedEntry", false,
                    "Esc Down Down Down Esc click:8,144", "Esc Down Down Down Esc Esc Up Up Up"},
        PointerCase{"LabelInMenuModeMoves", false, "Esc click:55,152", "Esc Down"},
        PointerCase{"HighlightedLabelRuns", true, "Esc Up click:20,148", "Esc Up Space"},
        PointerCase{"DoublePressOnSairQuits", false, "click:40,170 click:40,170",
                    "Esc Down Down Down Space"},
        PointerCase{"EraseAndPickOnALabel", false, "erase:20,150 pick:20,150 Esc erase:20,150",
                    "Esc"},
        PointerCase{"CellFromMenuMode", false, "Esc click:88,24", "Esc Esc Down Right Right Space"},
        PointerCase{"StripFromMenuMode", false, "Esc click:20,3", "Esc Esc + + + + +"},
        PointerCase{"EraseFromMenuMode", true, "Esc erase:80,16", "Esc Esc Right Space Space"},
        PointerCase{"PickFromMenuMode", true, "Esc pick:80,16", "Esc Esc Right Enter"}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Drags, PointerAsKeys,
    ::testing::Values(
        // (1, 1) to (20, 20) in two samples: the whole diagonal.
        PointerCase{"FastDiagonal", false, "drag:72,16;231,175",
                    "Space " + repeat("Down Right Space", 19)},
        // (1, 1) to (3, 10): rows 1 + round(2i/9) for i = 1 to 9.
        PointerCase{"FastShallow", false, "drag:72,16;144,32",
                    "Space Right Space Right Space Down Right Space Right Space Right Space "
                    "Right Space Down Right Space Right Space Right Space"},
        // (1, 1) to (2, 3): half a row at i = 1 goes to row 2.
        PointerCase{"HalvesRoundAwayFromZero", false, "drag:72,16;88,24",
                    "Space Down Right Space Right Space"},
        // (2, 3) to (1, 1): minus half a row at i = 1 goes to row 1.
        PointerCase{"HalvesRoundAwayFromZeroBackwards", false, "Down Right Right drag:88,24;72,16",
                    "Down Right Right Space Up Left Space Left Space"},
        PointerCase{"Slow", false, "drag:72,16;75,18;79,23;80,16;86,20;88,16",
                    "Space Right Space Right Space"},
        PointerCase{"LeavesTheCellsAndComesBack", false, "drag:72,16;300,100;72,40",
                    "Space Down Down Down Space"},
        PointerCase{"StartsOffTheCells", false, "drag:300,100;72,16;88,16",
                    "Space Right Space Right Space"},
        PointerCase{"OverACellHoldingTheColour", true, "drag:72,24;104,24",
                    "Down Space Right Space Right Right Space Right Space"},
        PointerCase{"ThroughThePreview", false, "drag:3,24;7,24",
                    "Space " + repeat("Right Space", 4)},
        // (1, 2) in the grid to (1, 3) in the preview.
        PointerCase{"FromTheGridIntoThePreview", false, "drag:80,16;5,24",
                    "Right Space Right Space"},
        PointerCase{"Erasing", true, "erasedrag:72,16;104,16",
                    "Right Space Space Right Right Right"},
        PointerCase{"FromMenuMode", false, "Esc drag:72,16;80,16", "Esc Esc Space Right Space"},
        PointerCase{"FromTheStrip", false, "drag:20,2;72,16", "+ + + + + Space"},
        PointerCase{"OneSampleIsAPress", true, "drag:104,32",
                    "Down Down " + repeat("Right", 4) + "Space"}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Nothing, PointerAsKeys,
    ::testing::Values(
        PointerCase{"AtThePrompt", false,
                    "Esc Down Down Space click:100,100 drag:72,16;231,175 erase:88,24 pick:88,24 "
                    "click:20,150 wheel:5 \"@DIR@/out.txt\" Enter",
                    "Esc Down Down Space \"@DIR@/out.txt\" Enter"},
        PointerCase{"AfterTheEnd", false, "click:40,170 click:40,170 click:72,16 wheel:1",
                    "Esc Down Down Down Space"},
        PointerCase{"OutsideEveryArea", false,
                    "click:0,0 click:319,199 click:60,100 click:8,143 click:56,144 click:71,16 "
                    "click:232,16 click:72,176 click:2,24 click:23,24 click:3,44 click:8,176 "
                    "click:7,150 erase:300,50 pick:0,199 drag:300,10;310,190 erasedrag:0,0;319,0",
                    ""}),
    [](const auto& info) { return info.param.name; });

// The prompt's save through pointer-free keys stores the picture the
// pointer painted, as the keys' file does.
TEST(PointerAsKeys, APaintedPictureSavesAsTyped) {
    ScratchDir dir;
    const std::string name = dir.file("out.txt");
    const PlayResult run = play("drag:72,16;231,16 " + saveKeys(name), dir);
    EXPECT_EQ(run.status, 3);
    Cells cells(400, 0);
    for (int c = 0; c < 20; ++c) {
        cells[c] = 15;
    }
    EXPECT_EQ(readFile(name), savedFile(cells));
}

}  // namespace
