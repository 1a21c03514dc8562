// Support for the scenario tests: in-process play runs and screen reading.
#include "support/play_session.h"

#include "console/screen/font.h"
#include "program/play_run.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testing_support {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    // A name of its own from mkdtemp: test processes run side by side, and
    // under node every one of them has the same process id.
    std::string pattern = (fs::temp_directory_path() / "zebo-test-XXXXXX").string();
    // mkdtemp writes the finished name over the X's in this buffer, so pattern can be copied into
    // path_ only after the call.
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a scratch directory in " << fs::temp_directory_path();
    }
    path_ = pattern;
    ::setenv("XDG_STATE_HOME", (path_ / "state").c_str(), 1);
}

ScratchDir::~ScratchDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the whole test process.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

Screen readRaw(const std::string& path) {
    std::string bytes = readFile(path);
    return Screen(bytes.begin(), bytes.end());
}

// A file that cannot be opened reads as an empty string, just like an empty file, so callers see a
// difference in content rather than an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Truncates and rewrites an existing file instead of replacing it, so its owner, mode and second
// names stay. The stream closes on return, so the next reader finds the bytes written.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

PlayResult play(const std::string& script) {
    ScratchDir scratch;
    return play(script, scratch);
}

// Zero times gives an empty string, which menuEntry(1) relies on.
std::string repeat(const std::string& token, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += token + " ";
    }
    return text;
}

// XDG_STATE_HOME is set again here because the ScratchDir made last has pointed it at itself, and
// that need not be the one passed in.
PlayResult play(const std::string& script, const ScratchDir& scratch) {
    ::setenv("XDG_STATE_HOME", (scratch.path() / "state").c_str(), 1);
    const std::string snap = scratch.file("final.raw");
    std::ostringstream out;
    std::ostringstream err;
    PlayResult result;
    result.status = host::play::runScript(script, "script", snap, out, err);
    result.out = out.str();
    result.err = err.str();
    // Without a snapshot this is an empty Screen, which cellShows and expectFrame turn down by its
    // size.
    result.screen = readRaw(snap);
    return result;
}

// The size check must come first, since pixel() indexes without a bounds check. Rows and columns
// count from 1: row 10, column 1 covers x 0 to 7 and y 72 to 79.
bool cellShows(const Screen& s, int row, int column, std::uint8_t code, std::uint8_t colour) {
    if (s.size() != 64000) {
        return false;
    }
    const auto& glyph = console::font8x8()[code];
    for (int line = 0; line < 8; ++line) {
        for (int bit = 0; bit < 8; ++bit) {
            // The high bit is the leftmost pixel: bit 3 tests 0x10, the fourth pixel from the
            // left.
            const bool set = glyph[line] & (0x80 >> bit);
            const std::uint8_t expected = set ? colour : 0;
            if (pixel(s, (column - 1) * 8 + bit, (row - 1) * 8 + line) != expected) {
                return false;
            }
        }
    }
    return true;
}

// Tries the printable codes 32 to 126 in rising order, so the lowest code wins if two glyphs look
// the same.
std::string rowText(const Screen& s, int row, int column, int length, std::uint8_t colour) {
    std::string text;
    for (int c = column; c < column + length; ++c) {
        char found = '?';
        for (int code = 32; code < 127; ++code) {
            if (cellShows(s, row, c, static_cast<std::uint8_t>(code), colour)) {
                found = static_cast<char>(code);
                break;
            }
        }
        text += found;
    }
    return text;
}

bool cellFilled(const Screen& s, int row, int column, std::uint8_t colour) {
    // Code 219 is the full block of code page 437.
    return cellShows(s, row, column, 219, colour);
}

void expectFrame(const Screen& s) {
    // A fatal failure here returns from this function only; the calling test goes on.
    ASSERT_EQ(s.size(), 64000u);
    // The palette strip: pixel (x, y) in colour x for x 1 to 247, y 1 to 4;
    // x 0 and 248 to 319 black.
    for (int y = 1; y <= 4; ++y) {
        EXPECT_EQ(pixel(s, 0, y), 0) << "y " << y;
        for (int x = 1; x <= 247; ++x) {
            ASSERT_EQ(pixel(s, x, y), x) << "strip at " << x << "," << y;
        }
        for (int x = 248; x < 320; ++x) {
            ASSERT_EQ(pixel(s, x, y), 0) << "beyond the strip at " << x << "," << y;
        }
    }
    // Three boxes in colour 15, each one pixel outside what it frames.
    struct Box {
        // Both corners belong to the box.
        int x1, y1, x2, y2;
    };
    for (Box box : {Box{70, 14, 233, 177}, Box{1, 22, 24, 45}, Box{1, 140, 60, 180}}) {
        for (int x = box.x1; x <= box.x2; ++x) {
            EXPECT_EQ(pixel(s, x, box.y1), 15) << "box top at " << x;
            EXPECT_EQ(pixel(s, x, box.y2), 15) << "box bottom at " << x;
        }
        for (int y = box.y1; y <= box.y2; ++y) {
            EXPECT_EQ(pixel(s, box.x1, y), 15) << "box left at " << y;
            EXPECT_EQ(pixel(s, box.x2, y), 15) << "box right at " << y;
        }
    }
    // The gaps of one black pixel around the enlarged grid and the preview.
    for (int x = 71; x <= 232; ++x) {
        // With the box sides at 70 and 233 and these gaps at 71 and 232, x 72 to 231 is left: 160
        // pixels for the grid.
        EXPECT_EQ(pixel(s, x, 15), 0);
        EXPECT_EQ(pixel(s, x, 176), 0);
    }
    for (int y = 15; y <= 176; ++y) {
        EXPECT_EQ(pixel(s, 71, y), 0);
        EXPECT_EQ(pixel(s, 232, y), 0);
    }
    for (int x = 2; x <= 23; ++x) {
        EXPECT_EQ(pixel(s, x, 23), 0);
        EXPECT_EQ(pixel(s, x, 44), 0);
    }
    for (int y = 23; y <= 44; ++y) {
        EXPECT_EQ(pixel(s, 2, y), 0);
        EXPECT_EQ(pixel(s, 23, y), 0);
    }
    // "Cor:" in colour 7 at row 10, columns 1 to 4.
    EXPECT_EQ(rowText(s, 10, 1, 4, 7), "Cor:");
}

// Needs at least 400 cells, as the index is not checked. With 247 everywhere, 380 values take 6
// bytes and the 20 line ends take 7, 2420 in all.
std::string savedFile(const Cells& cells) {
    std::string text;
    for (int k = 0; k < 400; ++k) {
        text += " " + std::to_string(cells[k]) + " ";
        text += k % 20 < 19 ? "," : "\r\n";
    }
    return text;
}

// Three Ups reach the first entry from any of the four, then entry - 1 Downs go to the wanted one:
// entry 3 gives two Downs.
std::string menuEntry(int entry) {
    return "Esc Up Up Up " + repeat("Down", entry - 1) + "Space ";
}
std::string openKeys(const std::string& name) {
    return menuEntry(2) + "\"" + name + "\" Enter ";
}
std::string saveKeys(const std::string& name) {
    return menuEntry(3) + "\"" + name + "\" Enter ";
}
std::string newKeys() {
    return menuEntry(1);
}
std::string quitKeys() {
    return menuEntry(4);
}

// Looks at one level only, and in no set order, so compare counts or sort first. The exists check
// keeps the iterator from throwing on a missing folder.
std::vector<fs::path> filesIn(const fs::path& directory) {
    std::vector<fs::path> files;
    if (fs::exists(directory)) {
        for (const auto& entry : fs::directory_iterator(directory)) {
            files.push_back(entry.path());
        }
    }
    return files;
}

std::vector<fs::path> rescueFiles(const ScratchDir& dir) {
    return filesIn(dir.path() / "state" / "zebo");
}

}  // namespace testing_support
