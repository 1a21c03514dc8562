// Opening and saving picture files through whole sessions: the bytes that a
// save writes, the layouts and odd items that an open accepts, the reports
// that end a run on a bad file, and the promise that a save which fails or
// is broken off never costs the old file, and a fatal end never the picture.
//
// Expected bytes are built from the file format (a blank, the digits, a
// blank, then "," or CR LF), expected pixels from the screen layout.
#include "program/play_run.h"
#include "support/play_session.h"
#include "support/private_places.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

Cells zeroCells() {
    return Cells(400, 0);
}

// A picture in which every cell shows a colour of its own (1 to 247), so
// that a value landing in the wrong cell shows.
Cells distinctCells() {
    Cells cells(400);
    for (int k = 0; k < 400; ++k) {
        cells[k] = 1 + k % 247;
    }
    return cells;
}

// The values as items separated by commas alone, all on one line.
std::string joined(const Cells& cells, std::size_t from = 0, std::size_t to = 400) {
    std::string text;
    for (std::size_t k = from; k < to; ++k) {
        text += (k > from ? "," : "") + std::to_string(cells[k]);
    }
    return text;
}

// The fatal report of an error raised by open or save: line mark 20, the
// module field of eight characters, a segment:offset address.
::testing::AssertionResult isReport(const std::string& out, const std::string& message) {
    const std::string head = "\r\n" + message + " in line 20 of module ZEBO     at address ";
    if (out.size() != head.size() + 11 || out.compare(0, head.size(), head) != 0 ||
        out.compare(out.size() - 2, 2, "\r\n") != 0) {
        return ::testing::AssertionFailure()
               << "not the report of \"" << message << "\": \"" << out << "\"";
    }
    for (std::size_t i = head.size(); i < head.size() + 9; ++i) {
        const char c = out[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        if (i == head.size() + 4 ? c != ':' : !hex) {
            return ::testing::AssertionFailure() << "bad address in \"" << out << "\"";
        }
    }
    return ::testing::AssertionSuccess();
}

// Picture cell (r, c) in the enlarged grid and the preview.
bool gridCellFilled(const Screen& s, int r, int c, int colour) {
    return cellFilled(s, r + 2, c + 9, static_cast<std::uint8_t>(colour));
}
int previewPixel(const Screen& s, int r, int c) {
    return pixel(s, c + 2, r + 23);
}

// Every cell shown in its own colour, but the cursor cell, which shows "#"
// in the current colour in the grid and that colour in the preview.
void expectPicture(const Screen& s, const Cells& cells, int cursorR, int cursorC, int colour) {
    ASSERT_EQ(s.size(), 64000u);
    for (int r = 1; r <= 20; ++r) {
        for (int c = 1; c <= 20; ++c) {
            const bool cursor = r == cursorR && c == cursorC;
            const int shown = cursor ? colour : cells[(r - 1) * 20 + c - 1];
            if (cursor) {
                ASSERT_TRUE(cellShows(s, r + 2, c + 9, '#', static_cast<std::uint8_t>(colour)))
                    << "cursor at " << r << "," << c;
            } else {
                ASSERT_TRUE(gridCellFilled(s, r, c, shown)) << "grid cell " << r << "," << c;
            }
            ASSERT_EQ(previewPixel(s, r, c), shown) << "preview pixel " << r << "," << c;
        }
    }
}

// Cell k (0 to 399) untouched on a cleared screen: black in grid and preview.
void expectUnpainted(const Screen& s, int k) {
    const int r = k / 20 + 1;
    const int c = k % 20 + 1;
    EXPECT_TRUE(gridCellFilled(s, r, c, 0)) << "cell " << r << "," << c << " was painted";
    EXPECT_EQ(previewPixel(s, r, c), 0) << "preview " << r << "," << c << " was painted";
}

// The worked example of the format: row 1 holds 15, 0, 247, 1 and sixteen
// 0s. Painted with the keys; the cursor ends on (1, 4) in colour 1.
const std::string workedExampleKeys =
    "Space Right Right " + repeat("+", 232) + "Space Right " + repeat("-", 246) + "Space ";

Cells workedExampleCells() {
    Cells cells = zeroCells();
    cells[0] = 15;
    cells[2] = 247;
    cells[3] = 1;
    return cells;
}

// --- Saving ----------------------------------------------------------------

TEST(PictureFiles, SaveOfAnEmptyPictureIs1620Bytes) {
    ScratchDir dir;
    const PlayResult run = play(saveKeys(dir.file("p.txt")), dir);
    EXPECT_EQ(run.status, host::play::exitScriptRanOut) << run.out;
    std::string line;
    for (int k = 0; k < 19; ++k) {
        line += " 0 ,";
    }
    line += " 0 \r\n";
    std::string expected;
    for (int r = 0; r < 20; ++r) {
        expected += line;
    }
    ASSERT_EQ(expected.size(), 1620u);
    EXPECT_EQ(readFile(dir.file("p.txt")), expected);
}

TEST(PictureFiles, SaveWritesTheWorkedExampleRowAs84Bytes) {
    ScratchDir dir;
    play(workedExampleKeys + saveKeys(dir.file("p.txt")), dir);
    const std::string text = readFile(dir.file("p.txt"));
    const std::string row1 =
        " 15 , 0 , 247 , 1 , 0 , 0 , 0 , 0 , 0 , 0 , 0 , 0 , 0 , 0 , 0 , 0 , 0 , 0 , 0 , 0 \r\n";
    ASSERT_EQ(row1.size(), 84u);
    ASSERT_EQ(text.size(), 84u + 19 * 81);
    EXPECT_EQ(text.substr(0, 84), row1);
    EXPECT_EQ(text, savedFile(workedExampleCells()));
}

TEST(PictureFiles, AfterASaveTheFrameAndPictureAreBackWithColourAndCursorUnchanged) {
    ScratchDir dir;
    const Screen s = play(workedExampleKeys + saveKeys(dir.file("p.txt")), dir).screen;
    expectFrame(s);
    expectPicture(s, workedExampleCells(), 1, 4, 1);
    EXPECT_EQ(rowText(s, 11, 1, 5, 7), " 1   ");
    EXPECT_TRUE(cellFilled(s, 10, 5, 1)) << "swatch";
    EXPECT_EQ(rowText(s, 12, 1, 5, 7), "V: 1 ");
    EXPECT_EQ(rowText(s, 13, 1, 5, 7), "H: 4 ");
    EXPECT_EQ(pixel(s, 1, 6), 15) << "palette marker at colour 1";
    EXPECT_EQ(rowText(s, 21, 2, 6, 15), "SALVAR") << "the highlight is gone";
}

// Whole pictures of one colour: every line 81 + 20 bytes per digit more
// than one, so 2020 bytes for all 15 and 2420, the longest file, for all
// 247. Both go out in several blocks of 512 bytes.
struct FullPictureCase {
    const char* name;
    std::string keys;  // before the save; @ is replaced by the input file
    int colour;
    std::size_t size;
};
void PrintTo(const FullPictureCase& test, std::ostream* os) {
    *os << test.name;
}

class FullPictureSaves : public ::testing::TestWithParam<FullPictureCase> {};

TEST_P(FullPictureSaves, WriteEveryLineInFull) {
    ScratchDir dir;
    writeFile(dir.file("in.txt"), joined(Cells(400, 247)));
    std::string keys = GetParam().keys;
    if (std::size_t at = keys.find('@'); at != std::string::npos) {
        keys.replace(at, 1, dir.file("in.txt"));
    }
    const PlayResult run = play(keys + saveKeys(dir.file("out.txt")), dir);
    EXPECT_EQ(run.status, host::play::exitScriptRanOut) << run.out;
    const std::string text = readFile(dir.file("out.txt"));
    EXPECT_EQ(text.size(), GetParam().size);
    EXPECT_EQ(text, savedFile(Cells(400, GetParam().colour)));
}

INSTANTIATE_TEST_SUITE_P(
    PictureFiles, FullPictureSaves,
    ::testing::Values(FullPictureCase{"InvertedEmptyPictureIs2020Bytes", "m ", 15, 2020},
                      FullPictureCase{"AllColour247Is2420Bytes", openKeys("@"), 247, 2420}),
    [](const auto& info) { return info.param.name; });

TEST(PictureFiles, SavingTheSamePictureTwiceGivesIdenticalFiles) {
    ScratchDir dir;
    const std::string first = dir.file("first.txt");
    const std::string second = dir.file("second.txt");
    play(workedExampleKeys + saveKeys(first) + "Down " + saveKeys(first) + saveKeys(second), dir);
    EXPECT_EQ(readFile(first), savedFile(workedExampleCells()));
    EXPECT_EQ(readFile(second), readFile(first));
}

TEST(PictureFiles, SavingOverALongerFileLeavesOnlyTheNewContentAndKeepsItsMode) {
    ScratchDir dir;
    const std::string name = dir.file("p.txt");
    writeFile(name, std::string(5000, '7'));
    fs::permissions(name, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    play(saveKeys(name), dir);
    EXPECT_EQ(readFile(name), savedFile(zeroCells()));
    EXPECT_EQ(fs::status(name).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(filesIn(dir.path()).size(), 2u) << "p.txt and the snapshot, no leftover new file";
}

// --- Opening -------------------------------------------------------------

TEST(PictureFiles, SavedPictureOpensAgainAsTheSamePicture) {
    ScratchDir dir;
    const std::string name = dir.file("p.txt");
    // Colours of one, two and three digits, a painted cell on row 20.
    const std::string keys = workedExampleKeys + repeat("Down", 19) + repeat("+", 98) + "Space " +
                             repeat("Up", 19) + saveKeys(name) + newKeys();
    const Screen cleared = play(keys, dir).screen;
    EXPECT_TRUE(gridCellFilled(cleared, 1, 1, 0)) << "the new picture is black";
    Cells cells = workedExampleCells();
    cells[19 * 20 + 3] = 99;
    const PlayResult run = play(keys + openKeys(name), dir);
    EXPECT_EQ(run.status, host::play::exitScriptRanOut) << run.out;
    expectFrame(run.screen);
    expectPicture(run.screen, cells, 1, 4, 99);
    EXPECT_EQ(readFile(name), savedFile(cells)) << "opening leaves the file as it was";
}

struct LayoutCase {
    const char* name;
    std::string text;
    Cells cells;
};
void PrintTo(const LayoutCase& test, std::ostream* os) {
    *os << test.name;
}

class OpenLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(OpenLayouts, LoadsTheValuesInRowOrder) {
    ScratchDir dir;
    writeFile(dir.file("p.txt"), GetParam().text);
    const PlayResult run = play(openKeys(dir.file("p.txt")), dir);
    EXPECT_EQ(run.status, host::play::exitScriptRanOut) << run.out;
    EXPECT_EQ(run.out, "");
    expectFrame(run.screen);
    expectPicture(run.screen, GetParam().cells, 1, 1, 15);
}

std::vector<LayoutCase> layoutCases() {
    const Cells cells = distinctCells();
    std::string onePerLine;
    std::string blanks;
    for (int k = 0; k < 400; ++k) {
        onePerLine += std::to_string(cells[k]) + "\r\n";
        blanks += "   " + std::to_string(cells[k]) + (k % 20 < 19 ? "    ,  " : "   \r\n");
    }
    // One extra empty item after the first: every later value moves on by
    // one cell and the last one is never read.
    Cells shifted(400);
    shifted[0] = cells[0];
    shifted[1] = 0;
    for (int k = 2; k < 400; ++k) {
        shifted[k] = cells[k - 1];
    }
    Cells lineShifted(400);
    for (int k = 0; k < 400; ++k) {
        lineShifted[k] = k < 20 ? cells[k] : k == 20 ? 0 : cells[k - 1];
    }
    const std::string saved = savedFile(cells);
    const std::size_t line1 = saved.find("\r\n") + 2;
    Cells joinedDigits = cells;
    joinedDigits[0] = 57;
    Cells notNumbers = cells;
    notNumbers[0] = 0;
    notNumbers[1] = 12;
    return {
        {"SavedLayout", saved, cells},
        {"AllOnOneLine", joined(cells), cells},
        {"OneNumberALine", onePerLine, cells},
        {"ExtraBlanksAroundCommas", blanks, cells},
        // Whatever follows the 400th item is never read, not even a number
        // that could not be read or painted.
        {"MoreThan400Items", saved + " 1E400 , 300 , 5.5% ,,\r\n" + joined(cells), cells},
        {"TwoCommasAreAnItemOf0", joined(cells, 0, 1) + ",," + joined(cells, 1), shifted},
        {"AnEmptyLineIsAnItemOf0", saved.substr(0, line1) + "\r\n" + saved.substr(line1),
         lineShifted},
        {"ALineFeedJoinsDigits", "5\n7," + joined(cells, 1), joinedDigits},
        {"TextThatIsNoNumberReadsAsItsLeadingNumber", "abc,12abc," + joined(cells, 2), notNumbers},
    };
}

INSTANTIATE_TEST_SUITE_P(PictureFiles, OpenLayouts, ::testing::ValuesIn(layoutCases()),
                         [](const auto& info) { return info.param.name; });

// One item in cell (1, 2), beside the cursor, and 0 everywhere else: the
// colour that the item is painted in.
struct ValueCase {
    const char* name;
    const char* item;
    int colour;
};
void PrintTo(const ValueCase& test, std::ostream* os) {
    *os << test.name;
}

class OpenValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(OpenValues, PaintsTheCellInTheValueRoundedHalvesToEven) {
    ScratchDir dir;
    writeFile(dir.file("p.txt"), std::string("0,") + GetParam().item + "," + joined(zeroCells()));
    const PlayResult run = play(openKeys(dir.file("p.txt")), dir);
    EXPECT_EQ(run.status, host::play::exitScriptRanOut) << run.out;
    EXPECT_TRUE(gridCellFilled(run.screen, 1, 2, GetParam().colour));
    EXPECT_EQ(previewPixel(run.screen, 1, 2), GetParam().colour);
    EXPECT_TRUE(gridCellFilled(run.screen, 1, 3, 0)) << "the next item is the next cell";
}

INSTANTIATE_TEST_SUITE_P(
    PictureFiles, OpenValues,
    ::testing::Values(ValueCase{"OneAndAHalf", "1.5", 2}, ValueCase{"TwoAndAHalf", "2.5", 2},
                      ValueCase{"ThreeAndAHalf", "3.5", 4}, ValueCase{"PointFour", ".4", 0},
                      ValueCase{"MinusAHalfIsZero", "-.5", 0}, ValueCase{"Highest", "255", 255},
                      ValueCase{"JustBelowTheHighest", "254.5", 254},
                      ValueCase{"Hexadecimal", "&HF7", 247}, ValueCase{"IntegerSuffix", "5%", 5},
                      ValueCase{"Exponent", "1.2E1", 12}, ValueCase{"PastTheLetters", "12abc", 12},
                      ValueCase{"Letters", "abc", 0}),
    [](const auto& info) { return info.param.name; });

TEST(PictureFiles, HalvesLoadAsColour2AndSaveBackWithTheirPoint) {
    ScratchDir dir;
    writeFile(dir.file("in.txt"), "1.5,2.5," + joined(zeroCells()));
    const PlayResult run =
        play(openKeys(dir.file("in.txt")) + "Down " + saveKeys(dir.file("out.txt")), dir);
    EXPECT_TRUE(gridCellFilled(run.screen, 1, 1, 2));
    EXPECT_TRUE(gridCellFilled(run.screen, 1, 2, 2));
    EXPECT_EQ(previewPixel(run.screen, 1, 1), 2);
    EXPECT_EQ(previewPixel(run.screen, 1, 2), 2);
    const std::string saved = savedFile(zeroCells());
    EXPECT_EQ(readFile(dir.file("out.txt")), " 1.5 , 2.5 ," + saved.substr(8));
}

TEST(PictureFiles, ALoadedPointFourIsBlackButInvertsTo0) {
    ScratchDir dir;
    writeFile(dir.file("p.txt"), "0,0.4," + joined(zeroCells()));
    const Screen s = play(openKeys(dir.file("p.txt")) + "m", dir).screen;
    EXPECT_TRUE(cellShows(s, 3, 10, '#', 15));
    EXPECT_TRUE(gridCellFilled(s, 1, 2, 0)) << "0.4 is not 0: it becomes 0, not 15";
    EXPECT_EQ(previewPixel(s, 1, 2), 0);
    EXPECT_TRUE(gridCellFilled(s, 1, 3, 15));
    EXPECT_TRUE(gridCellFilled(s, 20, 20, 15));
}

// Enter on the cursor cell (1, 1) takes its value, rounded, as the colour;
// the colour is first set to 14 so that every case shows a change or none.
struct PickCase {
    const char* name;
    const char* item;
    int colour;
    const char* number;  // row 11, columns 1 to 5
};
void PrintTo(const PickCase& test, std::ostream* os) {
    *os << test.name;
}

class PickLoadedColour : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickLoadedColour, EnterTakesTheRoundedValueOrKeepsTheColour) {
    ScratchDir dir;
    writeFile(dir.file("p.txt"), std::string(GetParam().item) + "," + joined(zeroCells()));
    const Screen s = play(openKeys(dir.file("p.txt")) + "- Enter", dir).screen;
    const auto colour = static_cast<std::uint8_t>(GetParam().colour);
    EXPECT_EQ(rowText(s, 11, 1, 5, 7), GetParam().number);
    EXPECT_TRUE(cellFilled(s, 10, 5, colour)) << "swatch";
    EXPECT_TRUE(cellShows(s, 3, 10, '#', colour));
    EXPECT_EQ(pixel(s, GetParam().colour, 6), 15) << "palette marker";
}

INSTANTIATE_TEST_SUITE_P(PictureFiles, PickLoadedColour,
                         ::testing::Values(PickCase{"TwoAndAHalf", "2.5", 2, " 2   "},
                                           PickCase{"ThreeAndAHalf", "3.5", 4, " 4   "},
                                           PickCase{"FifteenPointFour", "15.4", 15, " 15  "},
                                           PickCase{"Above247KeepsTheColour", "248", 14, " 14  "}),
                         [](const auto& info) { return info.param.name; });

// A file that stops the run part way: cells 0 to painted - 1 are painted in
// their colours on the cleared screen, cell painted is not.
struct StopCase {
    const char* name;
    std::string text;
    const char* message;
    int painted;
};
void PrintTo(const StopCase& test, std::ostream* os) {
    *os << test.name;
}

class OpenStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(OpenStops, ReportsWithLine20AfterPaintingTheCellsBefore) {
    const StopCase& test = GetParam();
    ScratchDir dir;
    writeFile(dir.file("p.txt"), test.text);
    const PlayResult run = play(openKeys(dir.file("p.txt")), dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(isReport(run.out, test.message));
    ASSERT_EQ(run.screen.size(), 64000u);
    const Cells cells = distinctCells();
    for (int k = 0; k < test.painted; ++k) {
        const int r = k / 20 + 1;
        const int c = k % 20 + 1;
        ASSERT_TRUE(gridCellFilled(run.screen, r, c, cells[k])) << "cell " << r << "," << c;
        ASSERT_EQ(previewPixel(run.screen, r, c), cells[k]) << "preview " << r << "," << c;
    }
    for (int k = test.painted; k < 400; ++k) {
        expectUnpainted(run.screen, k);
    }
    EXPECT_EQ(readFile(dir.file("p.txt")), test.text);
}

std::vector<StopCase> stopCases() {
    const Cells cells = distinctCells();
    const std::string saved = savedFile(cells);
    // The bad item stands in cell (3, 6), the 46th.
    auto badAt45 = [&](const std::string& item) {
        return joined(cells, 0, 45) + "," + item + "," + joined(cells, 46);
    };
    return {
        // The saved layout with its last value and the comma before it cut.
        {"Only399Items", saved.substr(0, saved.rfind(',')) + "\r\n", "Input past end of file", 399},
        {"EndOfTextMarkBeforeThe400thItem", joined(cells, 0, 45) + ",\x1a" + joined(cells, 45),
         "Input past end of file", 45},
        {"ColourAbove255", badAt45("300"), "Illegal function call", 45},
        {"Colour256", badAt45("256"), "Illegal function call", 45},
        {"NegativeColour", badAt45("-1"), "Illegal function call", 45},
        {"HalfRoundsUpTo256", badAt45("255.5"), "Illegal function call", 45},
        {"LargestInteger", badAt45("32767"), "Illegal function call", 45},
        {"BeyondAnInteger", badAt45("32768"), "Overflow", 45},
        {"FortyThousand", badAt45("40000"), "Overflow", 45},
        {"BeyondAFloat", badAt45("1E39"), "Overflow", 45},
        {"BeyondADouble", badAt45("1E400"), "Overflow", 45},
        {"SuffixThatDoesNotFit", badAt45("5.5%"), "Type mismatch", 45},
    };
}

INSTANTIATE_TEST_SUITE_P(PictureFiles, OpenStops, ::testing::ValuesIn(stopCases()),
                         [](const auto& info) { return info.param.name; });

TEST(PictureFiles, OpenWithAnEmptyNameBlanksThePromptRowFirst) {
    const PlayResult run = play(menuEntry(2) + "Enter");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(isReport(run.out, "Bad file name or number"));
    ASSERT_EQ(run.screen.size(), 64000u);
    // 38 blanks over row 23: the prompt and the box edges that cross the
    // row are gone from columns 1 to 38.
    for (int y = 176; y <= 183; ++y) {
        for (int x = 0; x < 38 * 8; ++x) {
            ASSERT_EQ(pixel(run.screen, x, y), 0) << x << "," << y;
        }
    }
    EXPECT_EQ(rowText(run.screen, 10, 1, 4, 7), "Cor:") << "the screen was not cleared";
}

TEST(PictureFiles, SaveWithAnEmptyNameLeavesThePromptOnItsRow) {
    const PlayResult run = play(menuEntry(3) + "Enter");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(isReport(run.out, "Bad file name or number"));
    EXPECT_EQ(rowText(run.screen, 23, 1, 16, 7), "Nome do arquivo:");
}

// A short name, relative to the scratch directory: a long one would wrap
// past row 24 at the prompt and scroll the screen.
class InDirectory {
public:
    explicit InDirectory(const fs::path& directory) : old_(fs::current_path()) {
        fs::current_path(directory);
    }
    ~InDirectory() { fs::current_path(old_); }
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    fs::path old_;
};

TEST(PictureFiles, OpeningAMissingFileIsFileNotFoundOverTheOldPicture) {
    ScratchDir dir;
    InDirectory inside(dir.path());
    // 23 characters, from column 17 to 39: one more and the edit position
    // would stand on row 24, whose line end scrolls the screen.
    const std::string name = "missing-picture-file.px";
    ASSERT_EQ(name.size(), 23u);
    const PlayResult run = play("Space Right " + openKeys(name), dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(isReport(run.out, "File not found"));
    EXPECT_EQ(rowText(run.screen, 10, 1, 4, 7), "Cor:") << "the screen was not cleared";
    EXPECT_TRUE(gridCellFilled(run.screen, 1, 1, 15));
    EXPECT_TRUE(cellShows(run.screen, 3, 11, '#', 15));
    // The blanks cover the prompt and the first 22 characters of the name;
    // the last one stays in column 39.
    for (int column = 1; column <= 38; ++column) {
        EXPECT_TRUE(cellFilled(run.screen, 23, column, 0)) << "column " << column;
    }
    EXPECT_TRUE(cellShows(run.screen, 23, 39, 'x', 7));
    EXPECT_TRUE(cellFilled(run.screen, 23, 40, 0));
    EXPECT_FALSE(fs::exists(dir.file(name)));
}

// --- Saves that fail ------------------------------------------------------

TEST(PictureFiles, SavingToAFullDeviceIsDiskFull) {
    const PlayResult run = play("Space " + saveKeys("/dev/full"));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(isReport(run.out, "Disk full"));
}

struct RefusedSaveCase {
    const char* name;
    const char* target;  // in the scratch directory
    const char* message;
};
void PrintTo(const RefusedSaveCase& test, std::ostream* os) {
    *os << test.name;
}

class RefusedSaves : public ::testing::TestWithParam<RefusedSaveCase> {};

TEST_P(RefusedSaves, ReportTheirErrorAndLeaveEveryFileAsItWas) {
    ScratchDir dir;
    const fs::path pictures = dir.path() / "pictures";
    fs::create_directory(pictures);
    fs::create_directory(pictures / "folder");
    writeFile((pictures / "folder" / "inside.txt").string(), "keep");
    writeFile((pictures / "old.txt").string(), savedFile(distinctCells()));
    const PlayResult run = play("Space " + saveKeys((pictures / GetParam().target).string()), dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(isReport(run.out, GetParam().message));
    EXPECT_EQ(filesIn(pictures).size(), 2u) << "nothing new beside the old files";
    EXPECT_TRUE(fs::is_directory(pictures / "folder"));
    EXPECT_EQ(filesIn(pictures / "folder").size(), 1u);
    EXPECT_EQ(readFile((pictures / "folder" / "inside.txt").string()), "keep");
    EXPECT_EQ(readFile((pictures / "old.txt").string()), savedFile(distinctCells()));
}

INSTANTIATE_TEST_SUITE_P(
    PictureFiles, RefusedSaves,
    ::testing::Values(RefusedSaveCase{"ADirectory", "folder", "Path/File access error"},
                      RefusedSaveCase{"AMissingDirectory", "nowhere/p.txt", "Path not found"}),
    [](const auto& info) { return info.param.name; });

// In a folder that anyone may write, a link that another user planted is
// not followed: the save is refused, the file it points at stays as it
// was, and the unsaved picture is rescued.
TEST(PictureFiles, ASaveThroughAnotherUsersLinkInASharedFolderIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "another user's link needs root";
    }
    ScratchDir dir;
    const fs::path shared = dir.path() / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all);
    writeFile(dir.file("victim.txt"), "precious");
    fs::create_symlink(dir.file("victim.txt"), shared / "p.txt");
    constexpr uid_t nobody = 65534;
    ASSERT_EQ(::lchown((shared / "p.txt").c_str(), nobody, nobody), 0);
    const PlayResult run = play("Space " + saveKeys((shared / "p.txt").string()), dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(isReport(run.out, "Path/File access error"));
    EXPECT_EQ(readFile(dir.file("victim.txt")), "precious");
    EXPECT_TRUE(fs::is_symlink(shared / "p.txt"));
    EXPECT_EQ(filesIn(shared).size(), 1u);
    EXPECT_EQ(rescueFiles(dir).size(), 1u);
}

// A file-size limit makes the disk "full" for this process: a write that
// passes it stores fewer bytes than asked.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(PictureFiles, AFullDiskDuringASaveLeavesTheOldFileAsItWas) {
    ScratchDir dir;
    // The rescue at the end cannot be kept under the limit anywhere: the
    // places it tries after the store are the test's.
    PrivatePlaces places(dir);
    const fs::path pictures = dir.path() / "pictures";
    fs::create_directory(pictures);
    const std::string name = (pictures / "p.txt").string();
    writeFile(name, savedFile(distinctCells()));
    std::ostringstream out;
    std::ostringstream err;
    int status = -1;
    {
        // The second block of 512 bytes passes the limit. No snapshot: it
        // would pass the limit too.
        FileSizeLimit limit(700);
        status = host::play::runScript("Space " + saveKeys(name), "script", "", out, err);
    }
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(isReport(out.str(), "Disk full"));
    EXPECT_EQ(readFile(name), savedFile(distinctCells()));
    EXPECT_EQ(filesIn(pictures).size(), 1u) << "no partial file left behind";
}

TEST(PictureFiles, ABreakDuringTheSaveWalkLeavesTheOldFileAsItWas) {
    ScratchDir dir;
    const fs::path pictures = dir.path() / "pictures";
    fs::create_directory(pictures);
    const std::string name = (pictures / "p.txt").string();
    writeFile(name, savedFile(distinctCells()));
    // About a third of the walk: the first block has gone out by then.
    const PlayResult run =
        play("Space " + menuEntry(3) + "\"" + name + "\" Enter Ctrl+Break:800 Right", dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "*Break*");
    EXPECT_EQ(readFile(name), savedFile(distinctCells()));
    EXPECT_EQ(filesIn(pictures).size(), 1u) << "no partial file left behind";
    EXPECT_EQ(rescueFiles(dir).size(), 1u) << "the unsaved picture is kept";
    // The walk had begun: the screen is cleared, the first cell painted.
    EXPECT_NE(rowText(run.screen, 10, 1, 4, 7), "Cor:");
    EXPECT_TRUE(gridCellFilled(run.screen, 1, 1, 15));
    expectUnpainted(run.screen, 399);
}

TEST(PictureFiles, ABreakDuringTheSaveWalkToANewNameLeavesNoFile) {
    ScratchDir dir;
    const fs::path pictures = dir.path() / "pictures";
    fs::create_directory(pictures);
    const PlayResult run = play("Space " + menuEntry(3) + "\"" + (pictures / "new.txt").string() +
                                    "\" Enter Ctrl+Break:800",
                                dir);
    EXPECT_EQ(run.out, "*Break*");
    EXPECT_TRUE(filesIn(pictures).empty());
}

// --- The rescue of an unsaved picture ------------------------------------

TEST(PictureFiles, AFatalEndKeepsTheUnsavedPictureInPictureFileFormat) {
    ScratchDir dir;
    const PlayResult run = play(workedExampleKeys + menuEntry(3) + "Enter", dir);
    EXPECT_TRUE(isReport(run.out, "Bad file name or number"));
    const auto files = rescueFiles(dir);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(readFile(files[0].string()), savedFile(workedExampleCells()));
}

TEST(PictureFiles, APictureChangedAfterItsSaveIsRescued) {
    ScratchDir dir;
    play(workedExampleKeys + saveKeys(dir.file("p.txt")) + "Right Space " + menuEntry(3) + "Enter",
         dir);
    Cells cells = workedExampleCells();
    cells[4] = 1;
    const auto files = rescueFiles(dir);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(readFile(files[0].string()), savedFile(cells));
}

// An open that fails part way has already replaced some cells; the rescue
// keeps the picture the user had before the open, not the mixture.
TEST(PictureFiles, AnOpenThatFailsPartWayRescuesThePictureFromBeforeIt) {
    ScratchDir dir;
    writeFile(dir.file("short.txt"), joined(Cells(400, 7), 0, 399));
    const PlayResult run = play(workedExampleKeys + openKeys(dir.file("short.txt")), dir);
    EXPECT_TRUE(isReport(run.out, "Input past end of file"));
    const auto files = rescueFiles(dir);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(readFile(files[0].string()), savedFile(workedExampleCells()));
}

struct NoRescueCase {
    const char* name;
    std::string keys;  // after writing p.txt with a picture of 15s
};
void PrintTo(const NoRescueCase& test, std::ostream* os) {
    *os << test.name;
}

class NoRescue : public ::testing::TestWithParam<NoRescueCase> {};

TEST_P(NoRescue, NothingIsKept) {
    ScratchDir dir;
    writeFile(dir.file("p.txt"), joined(Cells(400, 15)));
    std::string keys = GetParam().keys;
    for (std::size_t at = keys.find('@'); at != std::string::npos; at = keys.find('@')) {
        keys.replace(at, 1, dir.file("p.txt"));
    }
    const PlayResult run = play(keys, dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(rescueFiles(dir).empty()) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    PictureFiles, NoRescue,
    ::testing::Values(NoRescueCase{"AfterQuitWhenThePictureWasJustSaved",
                                   "Space Right - Space " + saveKeys("@") + quitKeys()},
                      NoRescueCase{"AfterQuitWhenThePictureIsAll0", "Space Space " + quitKeys()},
                      NoRescueCase{"AfterAFatalEndWhenThePictureWasJustSaved",
                                   "Space Right - Space " + saveKeys("@") + menuEntry(3) + "Enter"},
                      NoRescueCase{"AfterAFatalEndWhenThePictureWasJustOpened",
                                   openKeys("@") + menuEntry(3) + "Enter"},
                      NoRescueCase{"AfterABreakWhenThePictureWasJustOpened",
                                   openKeys("@") + "Down Ctrl+Break"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
