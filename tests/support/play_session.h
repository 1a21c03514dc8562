// Running whole sessions through the play host in the test process, and
// reading the screen back the way the layout describes it: text cells of
// 8 x 8 pixels, glyphs from the code page 437 font.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

using Screen = std::vector<std::uint8_t>;  // 64000 palette indexes

struct PlayResult {
    int status = -1;
    std::string out;  // console output, byte for byte
    std::string err;
    Screen screen;  // as the run stopped
};

// A fresh directory under the test temp dir, removed with the object. The
// rescue store is pointed into it, so no test writes into the user's home.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Runs a key script; the final screen is taken with --snap. The second form
// runs it with the rescue store in dir, so the test can look there after.
PlayResult play(const std::string& script);
PlayResult play(const std::string& script, const ScratchDir& dir);

// The token repeated, blank-separated: repeat("+", 3) is "+ + + ".
std::string repeat(const std::string& token, int times);

Screen readRaw(const std::string& path);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

inline std::uint8_t pixel(const Screen& s, int x, int y) {
    return s[y * 320 + x];
}

// Does text cell (row, column), 1-based, show the glyph of code in colour
// on black? Checks all 64 pixels.
bool cellShows(const Screen& s, int row, int column, std::uint8_t code, std::uint8_t colour);
// The text of a row from a column, read by matching each cell against the
// font in the given colour ('?' where nothing matches).
std::string rowText(const Screen& s, int row, int column, int length, std::uint8_t colour);
// Every pixel of the cell in one colour?
bool cellFilled(const Screen& s, int row, int column, std::uint8_t colour);

// The frame that every screen shows after the frame is drawn: palette
// strip, boxes, labels and "Cor:".
void expectFrame(const Screen& s);

// The 400 cell values of a picture, row by row.
using Cells = std::vector<int>;

// The file that a save writes for whole values 0 to 247: each value as a
// blank, its digits and a blank; "," after the first 19 of a line, CR LF
// after the 20th.
std::string savedFile(const Cells& cells);

// Menu actions as keys, reached from edit mode whichever entry the menu
// opens on (Up on the first entry stays there); open and save type the
// name at the prompt and press Enter.
std::string menuEntry(int entry);
std::string openKeys(const std::string& name);
std::string saveKeys(const std::string& name);
std::string newKeys();
std::string quitKeys();

// The entries of a directory (none when it does not exist), and the rescue
// files that a run with the store in dir left.
std::vector<std::filesystem::path> filesIn(const std::filesystem::path& directory);
std::vector<std::filesystem::path> rescueFiles(const ScratchDir& dir);

}  // namespace testing_support
