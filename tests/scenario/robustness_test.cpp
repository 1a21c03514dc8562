// Hostile input for the open action: garbage, endless and oversized files,
// pipes and devices, odd names. Whatever the input, the run ends with the
// report that the rules give for it (or opens the picture when the rules
// say it is one), never crashes or hangs past a Ctrl+Break, keeps its
// memory bounded, leaves the input as it was, and loses no picture: the
// one painted before the open is in the rescue store afterwards.
#include "support/play_session.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// The picture painted before every hostile open: cell (20, 20) in 15, the
// last cell that an open would overwrite.
const std::string paintLastCell = repeat("Down", 19) + repeat("Right", 19) + "Space ";
Cells lastCellPainted() {
    Cells cells(400, 0);
    cells[399] = 15;
    return cells;
}

std::string report(const std::string& message) {
    return "\r\n" + message + " in line 20 of module ZEBO     at address ";
}

// Names are typed relative to the scratch directory: an absolute one would
// wrap past row 24 at the prompt and scroll the screen.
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

// What a run may not change about its input.
struct Fingerprint {
    bool exists = false;
    mode_t mode = 0;
    off_t size = 0;
    std::int64_t modified_ns = 0;
    std::string contents;  // regular files up to 1 MB

    bool operator==(const Fingerprint&) const = default;
};

Fingerprint fingerprint(const std::string& path) {
    Fingerprint print;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return print;
    }
    print.exists = true;
    print.mode = info.st_mode;
    if (S_ISREG(info.st_mode)) {
        print.size = info.st_size;
        print.modified_ns =
            std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
        if (info.st_size <= (1 << 20)) {
            print.contents = readFile(path);
        }
    }
    return print;
}

long peakResident_kB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Bytes from a fixed seed: the raw output of the standard's mt19937, which
// is the same on every platform (a distribution would not be).
std::string seededBytes(std::uint32_t seed, std::size_t size) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

// Writes size bytes of one character in pieces, without holding the file.
void writeRepeated(const std::string& path, char character, std::size_t size) {
    const std::string piece(1 << 20, character);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    for (std::size_t done = 0; done < size; done += piece.size()) {
        std::fwrite(piece.data(), 1, std::min(piece.size(), size - done), file);
    }
    std::fclose(file);
}

enum class Ending {
    report,  // the fatal report of message
    breaks,  // "*Break*", from the Ctrl+Break after the Enter
    opens,   // no report: the picture opens, every cell in colour
};

// Descriptors that a case keeps open while the run reads (a FIFO's writer).
class HeldDescriptors {
public:
    HeldDescriptors() = default;
    HeldDescriptors(const HeldDescriptors&) = delete;
    HeldDescriptors& operator=(const HeldDescriptors&) = delete;
    ~HeldDescriptors() {
        for (int fd : fds_) {
            ::close(fd);
        }
    }
    void hold(int fd) { fds_.push_back(fd); }

private:
    std::vector<int> fds_;
};

struct HostileCase {
    const char* name;
    // Makes the input in the (current) scratch directory; gives the name to
    // type at the prompt.
    std::function<std::string(HeldDescriptors&)> prepare;
    std::string afterEnter;  // a Ctrl+Break:N for input that never ends
    Ending ending;
    const char* message = "";
    bool readBegun = true;  // the screen was cleared for the cell walk
    int colour = 0;         // opens: the colour of every cell
};
void PrintTo(const HostileCase& test, std::ostream* os) {
    *os << test.name;
}

class HostileOpen : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileOpen, EndsAsTheRulesSayAndLosesNothing) {
    const HostileCase& test = GetParam();
    ScratchDir dir;
    InDirectory inside(dir.path());
    HeldDescriptors held;
    const std::string name = test.prepare(held);
    ASSERT_FALSE(name.empty());
    const Fingerprint before = fingerprint(name);

    const long resident_kB = peakResident_kB();
    const auto start = std::chrono::steady_clock::now();
    const PlayResult run = play(paintLastCell + openKeys(name) + test.afterEnter, dir);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    // Only a read that runs away (one that never ends without its break)
    // reaches this bound; how fast an open reads is for the benchmarks, and
    // a loaded machine or a sanitizer build may take many times as long.
    EXPECT_LT(elapsed, std::chrono::minutes(2));
    EXPECT_LT(peakResident_kB() - resident_kB, 64 * 1024) << "memory grew with the input";
    EXPECT_TRUE(fingerprint(name) == before) << "the input was changed";
    ASSERT_EQ(run.screen.size(), 64000u);
    const auto rescued = filesIn(dir.path() / "state" / "zebo");
    switch (test.ending) {
    case Ending::report:
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.substr(0, report(test.message).size()), report(test.message)) << run.out;
        EXPECT_EQ(run.out.size(), report(test.message).size() + 11) << run.out;
        break;
    case Ending::breaks:
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "*Break*");
        break;
    case Ending::opens:
        EXPECT_EQ(run.status, 3) << run.out;
        EXPECT_EQ(run.out, "");
        expectFrame(run.screen);
        for (int r = 1; r <= 20; ++r) {
            for (int c = 1; c <= 20; ++c) {
                if (r < 20 || c < 20) {
                    ASSERT_TRUE(cellFilled(run.screen, r + 2, c + 9,
                                           static_cast<std::uint8_t>(test.colour)))
                        << r << "," << c;
                }
            }
        }
        // The open replaced the painted picture, which was kept.
        ASSERT_EQ(rescued.size(), 1u) << run.err;
        EXPECT_EQ(readFile(rescued[0].string()), savedFile(lastCellPainted()));
        return;
    }
    // Every failing input reads as nothing but 0s before it fails, so the
    // picture is the one painted before the open, and the rescue holds it.
    ASSERT_EQ(rescued.size(), 1u) << run.err;
    EXPECT_EQ(readFile(rescued[0].string()), savedFile(lastCellPainted()));
    if (test.readBegun) {
        EXPECT_NE(rowText(run.screen, 10, 1, 4, 7), "Cor:") << "the screen was not cleared";
        EXPECT_TRUE(cellFilled(run.screen, 22, 29, 0)) << "the last cell is not painted again";
    } else {
        EXPECT_EQ(rowText(run.screen, 10, 1, 4, 7), "Cor:") << "nothing was read";
        EXPECT_TRUE(cellShows(run.screen, 22, 29, '#', 15));
    }
}

std::string withFile(const std::string& contents) {
    writeFile("input", contents);
    return "input";
}

std::string makeFifo(HeldDescriptors& held, std::size_t blanks, bool writer) {
    if (::mkfifo("pipe", 0600) != 0) {
        return {};
    }
    if (writer) {
        // Read and write: a writer that is there from the start and never
        // closes, so the reader never meets the end.
        const int fd = ::open("pipe", O_RDWR | O_NONBLOCK);
        held.hold(fd);
        const std::string text(blanks, ' ');
        if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            return {};
        }
    }
    return "pipe";
}

std::vector<HostileCase> hostileCases() {
    std::vector<HostileCase> cases;
    // Seed 3: the first 25 bytes hold no blank, comma or carriage return,
    // so they make one item; it starts with "j" (6A), which no number
    // starts with, so it is 0; the NUL among them is dropped. Byte 26 (1A)
    // comes next, at offset 25, and ends the file: the next item is past
    // the end. The digits and signs after it are never read.
    cases.push_back({"RandomBytes", [](HeldDescriptors&) { return withFile(seededBytes(3, 4096)); },
                     "", Ending::report, "Input past end of file"});
    // Letters and bytes above 127, no digit and no separator: one item of
    // 0 as long as the file, then the end.
    cases.push_back({"LettersAndHighBytes",
                     [](HeldDescriptors&) {
                         std::string bytes = seededBytes(7, 65536);
                         for (char& byte : bytes) {
                             const auto value = static_cast<unsigned char>(byte);
                             byte = static_cast<char>(value >= 128 ? value : 'a' + value % 26);
                         }
                         return withFile(bytes);
                     },
                     "", Ending::report, "Input past end of file"});
    // One item of 100 MB: only its first 255 characters are looked at, and
    // it is one item, not 400 pieces of one.
    cases.push_back({"OneItemOf100Megabytes",
                     [](HeldDescriptors&) {
                         writeRepeated("input", 'x', 100u << 20);
                         return std::string("input");
                     },
                     "", Ending::report, "Input past end of file"});
    cases.push_back({"ThreeHundredDigitsOverflow",
                     [](HeldDescriptors&) { return withFile(std::string(300, '9')); }, "",
                     Ending::report, "Overflow"});
    // Each comma ends one empty item, of value 0.
    cases.push_back({"Only399Commas",
                     [](HeldDescriptors&) { return withFile(std::string(399, ',')); }, "",
                     Ending::report, "Input past end of file"});
    cases.push_back({"Only400Commas",
                     [](HeldDescriptors&) { return withFile(std::string(400, ',')); }, "",
                     Ending::opens});
    cases.push_back({"EndOfTextMarkFirst",
                     [](HeldDescriptors&) { return withFile("\x1a" + savedFile(Cells(400, 5))); },
                     "", Ending::report, "Input past end of file"});
    // NULs are dropped: all of them make one empty item.
    cases.push_back({"OnlyNulBytes",
                     [](HeldDescriptors&) { return withFile(std::string(4096, '\0')); }, "",
                     Ending::report, "Input past end of file"});
    cases.push_back({"NulBytesInsideNumbers",
                     [](HeldDescriptors&) {
                         std::string text;
                         for (int k = 0; k < 400; ++k) {
                             text += std::string(
                                 "\0"
                                 "1\0"
                                 "2\0,",
                                 6);
                         }
                         return withFile(text);
                     },
                     "", Ending::opens, "", true, 12});
    // No writer: a read gets no bytes, which is the end of the file.
    cases.push_back({"FifoWithoutWriter",
                     [](HeldDescriptors& held) { return makeFifo(held, 0, false); }, "",
                     Ending::report, "Input past end of file"});
    cases.push_back({"FifoWhoseWriterNeverEnds",
                     [](HeldDescriptors& held) { return makeFifo(held, 16384, true); },
                     "Ctrl+Break:45", Ending::breaks});
    cases.push_back({"EndlessNulsOfDevZero",
                     [](HeldDescriptors&) { return std::string("/dev/zero"); }, "Ctrl+Break:2000",
                     Ending::breaks});
    cases.push_back({"EndlessNulsOfDevFull",
                     [](HeldDescriptors&) { return std::string("/dev/full"); }, "Ctrl+Break:2000",
                     Ending::breaks});
    cases.push_back({"ADirectory",
                     [](HeldDescriptors&) {
                         fs::create_directory("folder");
                         return std::string("folder");
                     },
                     "", Ending::report, "Path/File access error", false});
    cases.push_back({"AWildcardInTheName", [](HeldDescriptors&) { return std::string("*.txt"); },
                     "", Ending::report, "Bad file name", false});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Robustness, HostileOpen, ::testing::ValuesIn(hostileCases()),
                         [](const auto& info) { return info.param.name; });

TEST(Robustness, AControlCharacterTypedIntoTheNameIsABadFileName) {
    ScratchDir dir;
    InDirectory inside(dir.path());
    const PlayResult run = play(menuEntry(2) + "\"a\" Ctrl+A \"b\" Enter", dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.substr(0, report("Bad file name").size()), report("Bad file name"));
}

TEST(Robustness, DigitsPastThe255thCharacterOfAnItemDoNotCount) {
    // 300 zeros and a 5: the 5 lies beyond the part of the item that is
    // looked at, so the cell is 0, not 5.
    ScratchDir dir;
    InDirectory inside(dir.path());
    std::string text = std::string(300, '0') + "5,5";
    for (int k = 2; k < 400; ++k) {
        text += ",0";
    }
    writeFile("input", text);
    const Screen s = play(openKeys("input") + "Right Right", dir).screen;
    EXPECT_TRUE(cellFilled(s, 3, 10, 0)) << "cell (1, 1)";
    EXPECT_TRUE(cellFilled(s, 3, 11, 5)) << "cell (1, 2)";
}

// The longest name that the prompt takes: 255 characters, the path of the
// scratch directory included.
TEST(Robustness, ANameOf255CharactersSavesAndOpensBack) {
    ScratchDir dir;
    const std::string prefix = dir.path().string() + "/";
    ASSERT_LT(prefix.size(), 200u);
    const std::string name = prefix + std::string(255 - prefix.size() - 4, 'n') + ".txt";
    ASSERT_EQ(name.size(), 255u);
    const PlayResult run =
        play("Space " + saveKeys(name) + menuEntry(1) + openKeys(name) + "Right", dir);
    EXPECT_EQ(run.status, 3) << run.out;
    EXPECT_EQ(readFile(name), savedFile([] {
                  Cells cells(400, 0);
                  cells[0] = 15;
                  return cells;
              }()));
    EXPECT_TRUE(cellFilled(run.screen, 3, 10, 15)) << "the picture came back";
}

// Names with code page 437 characters above 127 are UTF-8 on the disk. (No
// alpha, 224: an extended keyboard's key word with that character is one
// of its gray keys, so the code cannot be typed.)
class Cp437Names : public ::testing::TestWithParam<const char*> {};

TEST_P(Cp437Names, AreUtf8OnDiskAndOpenBack) {
    ScratchDir dir;
    InDirectory inside(dir.path());
    const std::string name = GetParam();
    const PlayResult run =
        play("Space " + saveKeys(name) + menuEntry(1) + openKeys(name) + "Right", dir);
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    bool found = false;
    for (const fs::path& file : filesIn(dir.path())) {
        found = found || file.filename().string() == name;
    }
    EXPECT_TRUE(found) << "no file named " << name;
    EXPECT_TRUE(fs::is_regular_file(fs::path(name)));
    EXPECT_TRUE(cellFilled(run.screen, 3, 10, 15)) << "the picture came back";
}

INSTANTIATE_TEST_SUITE_P(Robustness, Cp437Names,
                         ::testing::Values("açúcar.txt", "ÉñÜ£½ß.txt", "╔═╗░▒▓.txt", "ßΓπΣσµ.txt"));

// What is typed at the prompt and the file that a save makes of it: blanks
// around the name are dropped, quotes keep inner blanks, a backslash separates
// directories as "/" does, and letter case stays as typed.
struct TypedNameCase {
    const char* name;
    const char* typed;  // a key-script text token, quotes escaped
    const char* file;   // relative to the scratch directory
};
void PrintTo(const TypedNameCase& test, std::ostream* os) {
    *os << test.name;
}

class TypedNames : public ::testing::TestWithParam<TypedNameCase> {};

TEST_P(TypedNames, SaveToTheFileThatTheLineNames) {
    ScratchDir dir;
    InDirectory inside(dir.path());
    fs::create_directory("sub");
    const PlayResult run = play("Space " + menuEntry(3) + GetParam().typed + " Enter", dir);
    EXPECT_EQ(run.status, 3) << run.out;
    Cells cells(400, 0);
    cells[0] = 15;
    EXPECT_EQ(readFile(GetParam().file), savedFile(cells));
}

INSTANTIATE_TEST_SUITE_P(
    Robustness, TypedNames,
    ::testing::Values(TypedNameCase{"BlanksAroundAreDropped", "\"   p.txt   \"", "p.txt"},
                      TypedNameCase{"QuotesKeepInnerBlanks", "\"\\\"my pic.txt\\\"\"",
                                    "my pic.txt"},
                      TypedNameCase{"BackslashSeparates", "\"sub\\\\p.txt\"", "sub/p.txt"},
                      TypedNameCase{"ForwardSlashSeparates", "\"sub/q.txt\"", "sub/q.txt"},
                      TypedNameCase{"CaseAsTyped", "\"Pic.TXT\"", "Pic.TXT"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
