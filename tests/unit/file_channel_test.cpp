// Channel 1 against real files in a fresh directory per test: the bytes that
// numbers are written as, items read back as values, the errors of names and
// of the file system, a save that fails or is broken off leaving the old file
// alone, and pipes and devices that a break request can always end.
#include "console/files/file_channel.h"

#include "console/run/run_control.h"
#include "host/host.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;
using console::FileMode;

// A host with nothing but a break request, given after a number of checks.
class BreakingHost final : public host::Host {
public:
    bool openDisplay(host::FrameView, std::string&) override { return false; }
    void closeDisplay() override {}
    bool keyWaiting() override { return false; }
    host::KeyWord takeKey() override { return {}; }
    void waitForInput(std::chrono::milliseconds) override {}
    host::Interrupt takeInterrupt() override {
        ++checks;
        if (breakAfterChecks >= 0 && checks > breakAfterChecks) {
            return host::Interrupt::breakRequest;
        }
        return host::Interrupt::none;
    }
    bool consoleRedirected() override { return true; }
    void writeConsole(std::string_view) override {}
    void bell() override {}
    void writeDiagnostic(std::string_view) override {}
    void pictureStatus(std::string_view, bool) override {}

    int breakAfterChecks = -1;  // never
    int checks = 0;
};

// How a call ended the run, if it did.
std::optional<console::RunEnd> endOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const console::RunEnd& end) {
        return end;
    }
    return std::nullopt;
}

void expectFatal(const std::function<void()>& call, std::string_view message) {
    std::optional<console::RunEnd> end = endOf(call);
    ASSERT_TRUE(end.has_value()) << "expected \"" << message << "\"";
    EXPECT_EQ(end->reason, console::EndReason::fatal);
    EXPECT_EQ(end->message, message);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string repeat(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// The bytes a save writes for an all-0 picture: 20 lines of " 0 ," nineteen
// times and " 0 " with carriage return and line feed.
const std::string zeroPicture = repeat(repeat(" 0 ,", 19) + " 0 \r\n", 20);

class FileChannel : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "file_channel_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // Give back what a test took away, so that everything can go.
        std::error_code ignored;
        namespace stdfs = std::filesystem;
        stdfs::permissions(dir_, stdfs::perms::owner_all, stdfs::perm_options::add, ignored);
        for (const auto& entry : stdfs::recursive_directory_iterator(dir_, ignored)) {
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
                stdfs::permissions(entry.path(), stdfs::perms::owner_all, stdfs::perm_options::add,
                                   ignored);
            }
        }
        stdfs::remove_all(dir_, ignored);
    }

    std::string path(std::string_view name) const { return dir_ + "/" + std::string(name); }

    std::vector<std::string> entries(std::string_view sub = "") const {
        std::vector<std::string> names;
        for (const auto& entry :
             std::filesystem::directory_iterator(sub.empty() ? dir_ : path(sub))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Writes the values as a save writes a row: "," between, a line end after
    // the last.
    void writeRow(const std::vector<float>& values) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            bool last = i + 1 == values.size();
            channel.writeNumber(values[i], last);
            if (!last) {
                channel.writeText(",");
            }
        }
    }

    void saveZeroPicture(const std::string& name) {
        channel.openFile(name, FileMode::writing);
        for (int row = 0; row < 20; ++row) {
            writeRow(std::vector<float>(20, 0.0f));
        }
    }

    std::string dir_;
    BreakingHost host;
    console::RunControl run{host};
    console::FileChannel channel{run};
};

// --- Writing -------------------------------------------------------------

TEST_F(FileChannel, WrittenRowMatchesTheWorkedExample) {
    std::vector<float> row(20, 0.0f);
    row[0] = 15;
    row[2] = 247;
    row[3] = 1;
    channel.openFile(path("pic"), FileMode::writing);
    writeRow(row);
    channel.closeFile();

    std::string expected = " 15 , 0 , 247 , 1 ," + repeat(" 0 ,", 15) + " 0 \r\n";
    EXPECT_EQ(expected.size(), 84u);
    EXPECT_EQ(readFile(path("pic")), expected);
}

TEST_F(FileChannel, WholeZeroPictureIs1620Bytes) {
    saveZeroPicture(path("pic"));
    channel.closeFile();
    EXPECT_FALSE(channel.isOpen());
    std::string bytes = readFile(path("pic"));
    EXPECT_EQ(bytes.size(), 1620u);
    EXPECT_EQ(bytes, zeroPicture);
}

TEST_F(FileChannel, SavingOverLongerFileLeavesOnlyNewContent) {
    writeFile(path("pic"), std::string(5000, 'x'));
    channel.openFile(path("pic"), FileMode::writing);
    channel.writeNumber(-1.0f, false);
    channel.writeText(",");
    channel.writeNumber(1.5f, true);
    channel.closeFile();
    EXPECT_EQ(readFile(path("pic")), "-1 , 1.5 \r\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"pic"});
}

TEST_F(FileChannel, OpeningAndClosingAtOnceLeavesFileEmpty) {
    writeFile(path("pic"), "old picture\r\n");
    channel.openFile(path("pic"), FileMode::writing);
    channel.closeFile();
    EXPECT_EQ(readFile(path("pic")), "");
    EXPECT_EQ(entries(), std::vector<std::string>{"pic"});
}

TEST_F(FileChannel, SaveKeepsOldPermissionBits) {
    writeFile(path("pic"), "old");
    ASSERT_EQ(::chmod(path("pic").c_str(), 0640), 0);
    saveZeroPicture(path("pic"));
    channel.closeFile();
    struct stat info {};
    ASSERT_EQ(::stat(path("pic").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(FileChannel, NewFileGetsUsualPermissions) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    channel.openFile(path("new"), FileMode::writing);
    channel.closeFile();
    struct stat info {};
    ASSERT_EQ(::stat(path("new").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
}

TEST_F(FileChannel, SymbolicLinkIsWrittenThrough) {
    std::filesystem::create_directory(path("real"));
    writeFile(path("real/pic"), "old");
    std::filesystem::create_symlink(path("real/pic"), path("link"));
    channel.openFile(path("link"), FileMode::writing);
    channel.writeNumber(7.0f, true);
    channel.closeFile();
    EXPECT_TRUE(std::filesystem::is_symlink(path("link")));
    EXPECT_EQ(readFile(path("real/pic")), " 7 \r\n");
    EXPECT_EQ(entries("real"), std::vector<std::string>{"pic"});
}

TEST_F(FileChannel, BackslashSeparatesDirectoriesAndNamesBecomeUtf8) {
    std::filesystem::create_directory(path("sub"));
    channel.openFile(dir_ + "\\sub\\caf\x82", FileMode::writing);  // 0x82 is e acute
    channel.writeNumber(1.0f, true);
    channel.closeFile();
    EXPECT_EQ(readFile(path("sub/caf\xc3\xa9")), " 1 \r\n");
}

// --- Reading -------------------------------------------------------------

TEST_F(FileChannel, ValuesWrittenReadBackTheSame) {
    const std::vector<float> values = {0,    15,   247,     1,       -1,    1.5f,
                                       2.5f, 0.5f, 1234567, 9999999, -32768};
    channel.openFile(path("pic"), FileMode::writing);
    writeRow(values);
    channel.closeFile();

    channel.openFile(path("pic"), FileMode::reading);
    for (float value : values) {
        EXPECT_EQ(channel.readNumber(), value);
    }
    expectFatal([&] { channel.readNumber(); }, "Input past end of file");
}

TEST_F(FileChannel, SavedZeroPictureReadsAs400Zeros) {
    writeFile(path("pic"), zeroPicture);
    channel.openFile(path("pic"), FileMode::reading);
    for (int i = 0; i < 400; ++i) {
        ASSERT_EQ(channel.readNumber(), 0.0f) << "item " << i;
    }
    expectFatal([&] { channel.readNumber(); }, "Input past end of file");
}

struct ItemsCase {
    std::string_view bytes;
    std::vector<float> values;  // then the end of the file
};

TEST_F(FileChannel, ItemsReadAsTheirValuesThenEnd) {
    const ItemsCase cases[] = {
        {" 15 , 0 \r\n"sv, {15, 0}},
        {"5,6"sv, {5, 6}},
        {"5 ,6"sv, {5, 6}},
        {"5, 6"sv, {5, 6}},
        {"5 6"sv, {5, 6}},
        {"5,,6"sv, {5, 0, 6}},
        {"5\r\n\r\n6\r\n"sv, {5, 0, 6}},
        {"5\n7"sv, {57}},
        {"5 \n 7"sv, {5, 0, 7}},
        {"5,\x1a"
         "6,7"sv,
         {5}},
        {""sv, {}},
    };
    for (const ItemsCase& items : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(items.bytes)));
        writeFile(path("items"), items.bytes);
        channel.openFile(path("items"), FileMode::reading);
        for (float value : items.values) {
            EXPECT_EQ(channel.readNumber(), value);
        }
        expectFatal([&] { channel.readNumber(); }, "Input past end of file");
        channel.closeFile();
    }
}

struct ValueCase {
    std::string_view item;
    float value;
    std::string_view error;  // empty: no error
};

TEST_F(FileChannel, ItemIsRoundedToNearestFloatOrRefused) {
    const ValueCase cases[] = {
        {"abc"sv, 0.0f, ""sv},
        {"12abc"sv, 12.0f, ""sv},
        {"5%"sv, 5.0f, ""sv},
        {"0.1"sv, 0.1f, ""sv},
        // Halfway between two floats: to the even one.
        {"16777217"sv, 16777216.0f, ""sv},
        {"16777219"sv, 16777220.0f, ""sv},
        {"3.4028235E38"sv, FLT_MAX, ""sv},
        {"1E-45"sv, std::numeric_limits<float>::denorm_min(), ""sv},
        {"1E-50"sv, 0.0f, ""sv},
        // Beyond the float range, and beyond the double range.
        {"3.4028236E38"sv, 0.0f, "Overflow"sv},
        {"-3.4028236E38"sv, 0.0f, "Overflow"sv},
        {"1E39"sv, 0.0f, "Overflow"sv},
        {"1E400"sv, 0.0f, "Overflow"sv},
        {"5.5%"sv, 0.0f, "Type mismatch"sv},
    };
    for (const ValueCase& value : cases) {
        SCOPED_TRACE(std::string(value.item));
        writeFile(path("item"), value.item);
        channel.openFile(path("item"), FileMode::reading);
        if (value.error.empty()) {
            EXPECT_EQ(channel.readNumber(), value.value);
        } else {
            expectFatal([&] { channel.readNumber(); }, value.error);
        }
        channel.closeFile();
    }
}

// --- Names and refusals ----------------------------------------------------

struct OpenCase {
    std::string name;  // "@" stands for the test's directory
    FileMode mode;
    std::string_view message;
};

TEST_F(FileChannel, OpenFileRefusesBadNamesAndPaths) {
    std::filesystem::create_directory(path("sub"));
    writeFile(path("file"), "1");
    const OpenCase cases[] = {
        {"", FileMode::reading, "Bad file name or number"},
        {"", FileMode::writing, "Bad file name or number"},
        {"a*b", FileMode::writing, "Bad file name"},
        {"a?b", FileMode::reading, "Bad file name"},
        {"a\"b", FileMode::writing, "Bad file name"},
        {"a+b", FileMode::writing, "Bad file name"},
        {"a,b", FileMode::writing, "Bad file name"},
        {"a;b", FileMode::writing, "Bad file name"},
        {"a<b", FileMode::writing, "Bad file name"},
        {"a=b", FileMode::writing, "Bad file name"},
        {"a>b", FileMode::writing, "Bad file name"},
        {"a[b", FileMode::writing, "Bad file name"},
        {"a]b", FileMode::writing, "Bad file name"},
        {"a|b", FileMode::writing, "Bad file name"},
        {"a\x1f"
         "b",
         FileMode::writing, "Bad file name"},
        {"ab:", FileMode::writing, "Bad file name"},
        {"1:x", FileMode::writing, "Bad file name"},
        // No drive exists on this host.
        {"C:x", FileMode::reading, "Device unavailable"},
        {"c:x", FileMode::writing, "Device unavailable"},
        {"C:\\x", FileMode::writing, "Device unavailable"},
        {"C:", FileMode::reading, "Device unavailable"},
        {"@/nodir/x", FileMode::reading, "Path not found"},
        {"@/nodir/x", FileMode::writing, "Path not found"},
        {"@/nodir/", FileMode::writing, "Path not found"},
        {"@/file/x", FileMode::reading, "Path not found"},
        {"@/file/x", FileMode::writing, "Path not found"},
        {"@/missing", FileMode::reading, "File not found"},
        {"@/sub", FileMode::writing, "Path/File access error"},
        {"@/sub", FileMode::reading, "Path/File access error"},
    };
    for (const OpenCase& open : cases) {
        std::string name = open.name;
        if (name.starts_with('@')) {
            name.replace(0, 1, dir_);
        }
        SCOPED_TRACE(testing::PrintToString(name));
        expectFatal([&] { channel.openFile(name, open.mode); }, open.message);
        EXPECT_FALSE(channel.isOpen());
    }
    std::vector<std::string> expected = {"file", "sub"};
    EXPECT_EQ(entries(), expected);
}

TEST_F(FileChannel, ReadOnlyFileIsRefusedForWriting) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write a read-only file";
    }
    writeFile(path("pic"), "old");
    ASSERT_EQ(::chmod(path("pic").c_str(), 0444), 0);
    expectFatal([&] { channel.openFile(path("pic"), FileMode::writing); },
                "Path/File access error");
    EXPECT_EQ(readFile(path("pic")), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"pic"});
}

TEST_F(FileChannel, LockedDirectoryRefusesNewFileButOldOneIsWrittenInPlace) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may create files in a read-only directory";
    }
    std::filesystem::create_directory(path("locked"));
    writeFile(path("locked/pic"), "old picture\r\n");
    ASSERT_EQ(::chmod(path("locked").c_str(), 0555), 0);

    expectFatal([&] { channel.openFile(path("locked/new"), FileMode::writing); },
                "Path/File access error");

    // Broken off before anything went out: the old content stays.
    channel.openFile(path("locked/pic"), FileMode::writing);
    channel.writeNumber(1.0f, true);
    channel.closeAtEnd();
    EXPECT_EQ(readFile(path("locked/pic")), "old picture\r\n");

    saveZeroPicture(path("locked/pic"));
    channel.closeFile();
    EXPECT_EQ(readFile(path("locked/pic")), zeroPicture);
    EXPECT_EQ(entries("locked"), std::vector<std::string>{"pic"});
}

TEST_F(FileChannel, ChannelUsedOutsideItsWayIsBadFileNumber) {
    expectFatal([&] { channel.readNumber(); }, "Bad file name or number");
    expectFatal([&] { channel.writeText("1"); }, "Bad file name or number");
    channel.closeFile();  // closed: nothing happens
    writeFile(path("pic"), "1");
    channel.openFile(path("pic"), FileMode::reading);
    expectFatal([&] { channel.writeNumber(1.0f, true); }, "Bad file name or number");
    expectFatal([&] { channel.openFile(path("pic"), FileMode::reading); },
                "Bad file name or number");
    EXPECT_EQ(channel.readNumber(), 1.0f);
}

// --- Failed and broken saves -----------------------------------------------

TEST_F(FileChannel, FullDeviceIsDiskFullAndClosesChannel) {
    channel.openFile("/dev/full", FileMode::writing);
    channel.writeNumber(15.0f, true);
    expectFatal([&] { channel.closeFile(); }, "Disk full");
    EXPECT_FALSE(channel.isOpen());

    channel.openFile("/dev/full", FileMode::writing);
    expectFatal([&] { channel.writeText(std::string(512, '0')); }, "Disk full");
    EXPECT_FALSE(channel.isOpen());
}

// Lets the process write regular files only up to a size, and makes going
// past it a failed write rather than a signal that ends the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &oldAction_);
        getrlimit(RLIMIT_FSIZE, &oldLimit_);
        rlimit limit = oldLimit_;
        limit.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &oldLimit_);
        sigaction(SIGXFSZ, &oldAction_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool active() const { return active_; }

private:
    struct sigaction oldAction_ {};
    rlimit oldLimit_{};
    bool active_ = false;
};

TEST_F(FileChannel, FailedSaveKeepsOldFile) {
    writeFile(path("pic"), "old picture\r\n");
    std::optional<console::RunEnd> end;
    bool limited = false;
    {
        FileSizeLimit limit(1000);  // the second block of 512 does not fit
        limited = limit.active();
        end = endOf([&] {
            saveZeroPicture(path("pic"));
            channel.closeFile();
        });
    }
    ASSERT_TRUE(limited);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->message, "Disk full");
    EXPECT_FALSE(channel.isOpen());
    EXPECT_EQ(readFile(path("pic")), "old picture\r\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"pic"});
}

TEST_F(FileChannel, BrokenSaveKeepsOldFile) {
    writeFile(path("pic"), "old picture\r\n");
    channel.openFile(path("pic"), FileMode::writing);
    for (int row = 0; row < 10; ++row) {  // 810 bytes: one block went out
        writeRow(std::vector<float>(20, 0.0f));
    }
    channel.closeAtEnd();
    EXPECT_FALSE(channel.isOpen());
    EXPECT_EQ(readFile(path("pic")), "old picture\r\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"pic"});
}

TEST_F(FileChannel, BrokenFirstSaveLeavesNoFile) {
    channel.openFile(path("new"), FileMode::writing);
    channel.writeNumber(1.0f, true);
    channel.closeAtEnd();
    EXPECT_TRUE(entries().empty());
}

// --- Pipes and devices -------------------------------------------------------

TEST_F(FileChannel, EndlessFileIsEndedByBreak) {
    host.breakAfterChecks = 5;
    channel.openFile("/dev/zero", FileMode::reading);
    std::optional<console::RunEnd> end = endOf([&] { channel.readNumber(); });
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->reason, console::EndReason::breakRequest);
    channel.closeAtEnd();
    EXPECT_FALSE(channel.isOpen());
}

TEST_F(FileChannel, SilentPipeIsEndedByBreak) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    // A writer that never writes keeps the pipe from ending.
    int writer = ::open(path("fifo").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    host.breakAfterChecks = 3;
    channel.openFile(path("fifo"), FileMode::reading);
    std::optional<console::RunEnd> end = endOf([&] { channel.readNumber(); });
    ::close(writer);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->reason, console::EndReason::breakRequest);
}

TEST_F(FileChannel, PipeIsReadToItsEnd) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    int writer = ::open(path("fifo").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    channel.openFile(path("fifo"), FileMode::reading);
    ASSERT_EQ(::write(writer, "7,8\r\n", 5), 5);
    ::close(writer);
    EXPECT_EQ(channel.readNumber(), 7.0f);
    EXPECT_EQ(channel.readNumber(), 8.0f);
    expectFatal([&] { channel.readNumber(); }, "Input past end of file");
}

TEST_F(FileChannel, PipeIsWrittenInPlace) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    int reader = ::open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    channel.openFile(path("fifo"), FileMode::writing);
    channel.writeNumber(15.0f, true);
    channel.closeFile();
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 6);
    EXPECT_EQ(std::string_view(got, 6), " 15 \r\n");

    // At the end of a run the rest of the buffer still goes out.
    channel.openFile(path("fifo"), FileMode::writing);
    channel.writeNumber(3.0f, false);
    channel.closeAtEnd();
    EXPECT_EQ(::read(reader, got, sizeof got), 3);
    EXPECT_EQ(std::string_view(got, 3), " 3 ");
    ::close(reader);

    struct stat info {};
    ASSERT_EQ(::lstat(path("fifo").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(entries(), std::vector<std::string>{"fifo"});
}

TEST_F(FileChannel, PipeWithoutReaderIsRefused) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    expectFatal([&] { channel.openFile(path("fifo"), FileMode::writing); }, "Device unavailable");

    // A reader that goes away mid-save is a failed write, not a lost process.
    int reader = ::open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    channel.openFile(path("fifo"), FileMode::writing);
    ::close(reader);
    channel.writeNumber(1.0f, true);
    expectFatal([&] { channel.closeFile(); }, "Device I/O error");
    EXPECT_FALSE(channel.isOpen());
}

}  // namespace
