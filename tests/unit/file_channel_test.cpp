// Channel 1 against real files in a fresh directory per test: the bytes that
// numbers are written as, items read back as values, the errors of names and
// of the file system, a save that fails or is broken off leaving the old file
// alone, what a saved file keeps (owner, group, mode, ACL, its other names,
// the link it was reached through), and pipes and devices that a break
// request can always end.
#include "console/files/file_channel.h"

#include "console/run/run_control.h"
#include "host/host.h"
#include "support/as_user.h"

#ifdef ZEBO_TEST_ACL
#include <sys/acl.h>
#endif
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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
using testing_support::asNobody;
using testing_support::nobodyId;

// A host with nothing but a break request, given after a number of checks.
class BreakingHost final : public host::Host {
public:
    bool openDisplay(host::FrameView, std::string&) override { return false; }
    void closeDisplay() override {}
    bool keyWaiting() override { return false; }
    host::KeyWord takeKey() override { return {}; }
    void waitForInput(std::chrono::milliseconds) override {}
    void waitedInside() override {
        ++waits;
        if (whileWaiting) {
            whileWaiting();
        }
    }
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
    // Waits inside an operation (a slice on a pipe, a lock, a sync asked
    // again), and what the test does in each.
    int waits = 0;
    std::function<void()> whileWaiting;
};

// How a call ended the run, if it did.
std::optional<console::RunEnd> endOf(const std::function<void()>& call) {
    // Only a RunEnd is turned into a result. Another exception passes through to the test
    // framework, and nullopt means that the call returned normally.
    try {
        call();
    } catch (const console::RunEnd& end) {
        return end;
    }
    return std::nullopt;
}

// The ASSERT keeps an empty optional from being dereferenced, but it leaves only this helper: the
// test that called it goes on with its next line.
void expectFatal(const std::function<void()>& call, std::string_view message) {
    std::optional<console::RunEnd> end = endOf(call);
    ASSERT_TRUE(end.has_value()) << "expected \"" << message << "\"";
    EXPECT_EQ(end->reason, console::EndReason::fatal);
    EXPECT_EQ(end->message, message);
}

// A file that cannot be opened reads as an empty string, so a test that expects "" has to check by
// entries() that the file exists.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream closes when the function returns, so the bytes are in the file before the channel
// opens it. Old content is cut off, which lets loops reuse one name.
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

// Each test gets a new fixture object, and with it a new directory, a closed channel and a host
// that gives no break until the test sets breakAfterChecks.
class FileChannel : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X in place, so it needs a writable buffer. dir_ is set only
        // after it succeeds; until then it is empty, and the clean-up in TearDown finds nothing to
        // remove.
        std::string pattern = testing::TempDir() + "file_channel_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // Give back what a test took away, so that everything can go.
        std::error_code ignored;
        namespace stdfs = std::filesystem;
        // The top folder comes first, because without read and search rights the walk below could
        // not list it.
        stdfs::permissions(dir_, stdfs::perms::owner_all, stdfs::perm_options::add, ignored);
        for (const auto& entry : stdfs::recursive_directory_iterator(dir_, ignored)) {
            // The iterator descends into a folder only when it moves on, so the rights given here
            // arrive in time. Links are left out because the change of permissions would follow
            // them to a target that may lie elsewhere.
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
                stdfs::permissions(entry.path(), stdfs::perms::owner_all, stdfs::perm_options::add,
                                   ignored);
            }
        }
        stdfs::remove_all(dir_, ignored);
    }

    std::string path(std::string_view name) const { return dir_ + "/" + std::string(name); }

    // Lets user nobody into the test's folder.
    void openToOthers() { ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0); }

    // Directory order is unspecified, hence the sorting. Names that begin with a dot are listed
    // too, so comparing the whole list also shows that a save left no temporary behind.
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
        // The values {15, 0} come out as " 15 , 0 \r\n": writeNumber supplies the blanks around
        // the number, and the line end when its second argument is true, while the comma is
        // written separately. An empty vector writes nothing.
        for (std::size_t i = 0; i < values.size(); ++i) {
            bool last = i + 1 == values.size();
            channel.writeNumber(values[i], last);
            if (!last) {
                channel.writeText(",");
            }
        }
    }

    // The channel is left open on purpose of the caller's choice: closeFile completes the save,
    // closeAtEnd breaks it off.
    void saveZeroPicture(const std::string& name) {
        channel.openFile(name, FileMode::writing);
        for (int row = 0; row < 20; ++row) {
            writeRow(std::vector<float>(20, 0.0f));
        }
    }

    std::string dir_;
    // Each of these three is built from the one above it, so the order of declaration matters.
    // Destruction runs the other way, and the channel goes while its run control and host still
    // exist.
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
    // A row of zeros has 19 * 4 + 5 = 81 bytes. The 15 adds one digit and the 247 adds two, which
    // makes 84.
    EXPECT_EQ(expected.size(), 84u);
    EXPECT_EQ(readFile(path("pic")), expected);
}

TEST_F(FileChannel, WholeZeroPictureIs1620Bytes) {
    saveZeroPicture(path("pic"));
    channel.closeFile();
    EXPECT_FALSE(channel.isOpen());
    std::string bytes = readFile(path("pic"));
    // Twenty rows of 81 bytes each.
    EXPECT_EQ(bytes.size(), 1620u);
    EXPECT_EQ(bytes, zeroPicture);
}

TEST_F(FileChannel, SavingOverLongerFileLeavesOnlyNewContent) {
    // The old file is far longer than the new content, so a save that wrote over its start without
    // cutting it would leave x characters at the end. In the expected bytes the minus sign takes
    // the place of the leading blank.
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
    // The listing is needed beside the empty content, because readFile gives "" for a missing file
    // as well.
    EXPECT_EQ(entries(), std::vector<std::string>{"pic"});
}

TEST_F(FileChannel, SaveKeepsOldPermissionBits) {
    writeFile(path("pic"), "old");
    // 0640 differs from what a new file gets under the common umask 022, which is 0644, so the
    // check below cannot pass by default permissions there.
    ASSERT_EQ(::chmod(path("pic").c_str(), 0640), 0);
    saveZeroPicture(path("pic"));
    channel.closeFile();
    struct stat info {};
    ASSERT_EQ(::stat(path("pic").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(FileChannel, NewFileGetsUsualPermissions) {
    // The umask can be read only by setting it, so the first call clears it and the next puts the
    // old value back.
    mode_t mask = ::umask(0);
    ::umask(mask);
    channel.openFile(path("new"), FileMode::writing);
    channel.closeFile();
    struct stat info {};
    ASSERT_EQ(::stat(path("new").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
}

TEST_F(FileChannel, SymbolicLinkIsWrittenThrough) {
    // The target lies in another folder than the link. That shows which of the two is replaced:
    // the link must still be a link, and the folder of the target must hold nothing but the new
    // file.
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
    // Two conversions meet in one name: the backslashes become folder separators, and the code
    // page 437 byte 0x82 becomes the UTF-8 bytes C3 A9.
    channel.openFile(dir_ + "\\sub\\caf\x82", FileMode::writing);  // 0x82 is e acute
    channel.writeNumber(1.0f, true);
    channel.closeFile();
    EXPECT_EQ(readFile(path("sub/caf\xc3\xa9")), " 1 \r\n");
}

// --- Reading -------------------------------------------------------------

TEST_F(FileChannel, ValuesWrittenReadBackTheSame) {
    // A float holds each of these values exactly, 9999999 being below 2^24 = 16777216, so the
    // comparison needs no tolerance.
    const std::vector<float> values = {0,    15,   247,     1,       -1,    1.5f,
                                       2.5f, 0.5f, 1234567, 9999999, -32768};
    channel.openFile(path("pic"), FileMode::writing);
    writeRow(values);
    channel.closeFile();

    channel.openFile(path("pic"), FileMode::reading);
    for (float value : values) {
        EXPECT_EQ(channel.readNumber(), value);
    }
    // The line end after the last value must not count as one more, empty item.
    expectFatal([&] { channel.readNumber(); }, "Input past end of file");
}

TEST_F(FileChannel, SavedZeroPictureReadsAs400Zeros) {
    writeFile(path("pic"), zeroPicture);
    channel.openFile(path("pic"), FileMode::reading);
    // ASSERT stops at the first wrong item instead of reporting up to 400 failures.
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
    // A comma, a blank or a line end closes an item, and blanks beside a comma add none. An empty
    // item between two commas, or an empty line, reads as 0. A lone line feed inside digits is
    // skipped, so "5\n7" is 57, but after a blank it makes an item of its own with the value 0.
    // Byte 0x1A ends the file, so the 6 and 7 behind it are not read; that literal is split
    // because the 6 would otherwise join the hex escape.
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
        // PrintToString escapes the control characters, which keeps the trace readable.
        SCOPED_TRACE(testing::PrintToString(std::string(items.bytes)));
        writeFile(path("items"), items.bytes);
        channel.openFile(path("items"), FileMode::reading);
        for (float value : items.values) {
            EXPECT_EQ(channel.readNumber(), value);
        }
        expectFatal([&] { channel.readNumber(); }, "Input past end of file");
        // Reaching the end does not close the channel. Without this call the next openFile would
        // be refused, as a second open on a channel in use is.
        channel.closeFile();
    }
}

struct ValueCase {
    std::string_view item;
    // Not looked at when error is set.
    float value;
    std::string_view error;  // empty: no error
};

TEST_F(FileChannel, ItemIsRoundedToNearestFloatOrRefused) {
    // The limit lies halfway between FLT_MAX, about 3.40282347E38, and the next step, at about
    // 3.40282357E38. So 3.4028235E38 still rounds down to FLT_MAX, and 3.4028236E38 overflows. At
    // the small end 1E-45 is more than half of the smallest denormal, about 1.4E-45, and rounds up
    // to it, while 1E-50 becomes 0 without an error. Text after the digits is ignored, except that
    // a % demands a whole number: 5% is accepted, 5.5% is not.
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
        // The item has no separator behind it, so the end of the file must close it without an
        // error.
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
    // An empty name has its own message, different from that of a forbidden character. One letter
    // before a colon is a drive, hence "C:x" is an unavailable device, while "1:x" and "ab:" are
    // bad names. A plain file in the place of a folder, as in "@/file/x", counts as a path not
    // found. The literal with \x1f is split because b is a hex digit and would join the escape.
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
        // The directory is known only at run time, so the table carries a mark. It counts only as
        // the first character.
        if (name.starts_with('@')) {
            name.replace(0, 1, dir_);
        }
        SCOPED_TRACE(testing::PrintToString(name));
        expectFatal([&] { channel.openFile(name, open.mode); }, open.message);
        EXPECT_FALSE(channel.isOpen());
    }
    std::vector<std::string> expected = {"file", "sub"};
    // A refused open for writing must not leave an empty file or a temporary behind.
    EXPECT_EQ(entries(), expected);
}

TEST_F(FileChannel, ReadOnlyFileIsRefusedForWriting) {
    writeFile(path("pic"), "old");
    ASSERT_EQ(::chmod(path("pic").c_str(), 0444), 0);
    // mkdtemp makes the folder with mode 0700. Without this step nobody could not even reach the
    // file, and the error would come from the folder instead of the file's mode.
    openToOthers();
    // Root may write a file whatever its mode bits say, so the refusal shows only under another
    // user.
    EXPECT_TRUE(asNobody([&] {
        expectFatal([&] { channel.openFile(path("pic"), FileMode::writing); },
                    "Path/File access error");
    }));
    EXPECT_EQ(readFile(path("pic")), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"pic"});
}

// Each case: a file the saver may write but cannot replace. The save goes
// in place, whole at closeFile: broken off anywhere before, it leaves the
// old content; finished, the same file (same inode, owner, group, mode)
// holds the new one.
struct InPlaceCase {
    // Also the name of the folder that the case creates.
    const char* name;
    mode_t folderMode;
    // If false, the folder stays with the user who runs the test, which is root here.
    bool folderIsNobodys;
    uid_t fileOwner;
    gid_t fileGroup;
    mode_t fileMode;
};

TEST_F(FileChannel, FileThatCannotBeReplacedIsWrittenInPlaceWholeAtClose) {
    const InPlaceCase cases[] = {
        // Nothing new may be made in the folder.
        {"UnwritableFolder", 0555, true, nobodyId, nobodyId, 0644},
        // Another user's writable file in a shared sticky folder: a rename
        // over it is refused, and a new file would not be that user's.
        {"AnotherUsersFileInAStickyFolder", 01777, false, 0, 0, 0666},
        // The saver's own file with a group the saver is not a member of: a
        // new file could not get that group.
        {"OwnFileOfAForeignGroup", 0755, true, nobodyId, 0, 0664},
    };
    if (::geteuid() != 0) {
        GTEST_SKIP() << "making another user's files needs root";
    }
    openToOthers();
    for (const InPlaceCase& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string folder = path(test.name);
        const std::string pic = folder + "/pic";
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        writeFile(pic, "old picture\r\n");
        ASSERT_EQ(::chown(pic.c_str(), test.fileOwner, test.fileGroup), 0);
        ASSERT_EQ(::chmod(pic.c_str(), test.fileMode), 0);
        if (test.folderIsNobodys) {
            ASSERT_EQ(::chown(folder.c_str(), nobodyId, nobodyId), 0);
        }
        // chmod sets the mode exactly, whereas the mode given to mkdir is cut down by the umask:
        // 01777 could otherwise lose the write bits for others.
        ASSERT_EQ(::chmod(folder.c_str(), test.folderMode), 0);
        // Taken after all owners and modes are set, so that any difference found later comes from
        // the save.
        struct stat before {};
        ASSERT_EQ(::stat(pic.c_str(), &before), 0);

        EXPECT_TRUE(asNobody([&] {
            // Broken off after whole blocks were written: nothing reached the
            // file.
            channel.openFile(pic, FileMode::writing);
            // 15 rows of 81 bytes are 1215: two full blocks of 512 and 191 bytes that are still in
            // the buffer when the save is broken off.
            for (int row = 0; row < 15; ++row) {
                writeRow(std::vector<float>(20, 0.0f));
            }
            channel.closeAtEnd();
            EXPECT_EQ(readFile(pic), "old picture\r\n");

            // The same channel is opened again, so closeAtEnd must have left it closed and without
            // remains of the broken save.
            saveZeroPicture(pic);
            channel.closeFile();
            EXPECT_EQ(readFile(pic), zeroPicture);
        }));
        struct stat after {};
        ASSERT_EQ(::stat(pic.c_str(), &after), 0);
        // A replacement by rename would bring a new inode; the same number shows that the old file
        // itself was written.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(entries(test.name), std::vector<std::string>{"pic"});
    }
}

TEST_F(FileChannel, UnwritableFolderRefusesANewFile) {
    std::filesystem::create_directory(path("locked"));
    ASSERT_EQ(::chmod(path("locked").c_str(), 0555), 0);
    openToOthers();
    EXPECT_TRUE(asNobody([&] {
        expectFatal([&] { channel.openFile(path("locked/new"), FileMode::writing); },
                    "Path/File access error");
    }));
    // entries() runs outside asNobody, after the refused open, and shows that no temporary was
    // made either.
    EXPECT_TRUE(entries("locked").empty());
}

TEST_F(FileChannel, SaveOverAFileWithTwoNamesChangesBoth) {
    writeFile(path("pic"), "old picture\r\n");
    // A hard link is a second name for the same inode. Putting a new file in the place of "pic"
    // would leave "other" with the old picture, so such a file has to be written in place.
    ASSERT_EQ(::link(path("pic").c_str(), path("other").c_str()), 0);
    saveZeroPicture(path("pic"));
    channel.closeFile();
    EXPECT_EQ(readFile(path("pic")), zeroPicture);
    EXPECT_EQ(readFile(path("other")), zeroPicture);
    struct stat pic {};
    struct stat other {};
    ASSERT_EQ(::stat(path("pic").c_str(), &pic), 0);
    ASSERT_EQ(::stat(path("other").c_str(), &other), 0);
    EXPECT_EQ(pic.st_ino, other.st_ino);
    // Still two names: the save neither broke the link nor added another.
    EXPECT_EQ(pic.st_nlink, 2u);
}

#ifdef ZEBO_TEST_ACL
std::string aclText(const std::string& file) {
    // Both the ACL and its text are allocated by the library and are released with acl_free, the
    // text only after it has been copied into the result. A failed read gives "no ACL", which
    // cannot be mistaken for the text of a real one.
    acl_t acl = acl_get_file(file.c_str(), ACL_TYPE_ACCESS);
    if (acl == nullptr) {
        return "no ACL";
    }
    char* text = acl_to_text(acl, nullptr);
    std::string result = text != nullptr ? text : "";
    acl_free(text);
    acl_free(acl);
    return result;
}

// A replaced file gets everything the old one had. Saved as root, who may
// give the new file to another user, so the save does replace it.
TEST_F(FileChannel, ReplacedFileKeepsOwnerGroupModeAndAcl) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "another user's file needs root";
    }
    writeFile(path("pic"), "old picture\r\n");
    ASSERT_EQ(::chown(path("pic").c_str(), nobodyId, nobodyId), 0);
    ASSERT_EQ(::chmod(path("pic").c_str(), 0640), 0);
    // The owning group may only read; the named user may write. The group
    // bits of the mode now show the mask, rw-.
    acl_t acl = acl_from_text("u::rw-,u:nobody:rw-,g::r--,m::rw-,o::---");
    ASSERT_NE(acl, nullptr);
    ASSERT_EQ(acl_set_file(path("pic").c_str(), ACL_TYPE_ACCESS, acl), 0);
    acl_free(acl);
    struct stat before {};
    ASSERT_EQ(::stat(path("pic").c_str(), &before), 0);
    const std::string aclBefore = aclText(path("pic"));

    saveZeroPicture(path("pic"));
    channel.closeFile();

    EXPECT_EQ(readFile(path("pic")), zeroPicture);
    struct stat after {};
    ASSERT_EQ(::stat(path("pic").c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not written in place";
    EXPECT_EQ(after.st_uid, nobodyId);
    EXPECT_EQ(after.st_gid, nobodyId);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(aclText(path("pic")), aclBefore);
    EXPECT_NE(aclText(path("pic")).find("group::r--"), std::string::npos)
        << "the mask was copied into the owning group's entry";
}

// A folder whose default ACL gives its new files more than the old file
// had: the file that replaces it has the old file's mode and no more,
// although the old file had no ACL of its own to copy.
TEST_F(FileChannel, ReplacedFileInAFolderWithADefaultAclHasOnlyWhatTheOldHad) {
    std::filesystem::create_directory(path("shared"));
    writeFile(path("shared/pic"), "old picture\r\n");
    ASSERT_EQ(::chmod(path("shared/pic").c_str(), 0640), 0);
    acl_t acl = acl_from_text("u::rwx,u:nobody:rwx,g::r-x,m::rwx,o::---");
    ASSERT_NE(acl, nullptr);
    ASSERT_EQ(acl_set_file(path("shared").c_str(), ACL_TYPE_DEFAULT, acl), 0);
    acl_free(acl);
    const std::string aclBefore = aclText(path("shared/pic"));
    ASSERT_EQ(aclBefore.find("nobody"), std::string::npos);

    saveZeroPicture(path("shared/pic"));
    channel.closeFile();

    EXPECT_EQ(readFile(path("shared/pic")), zeroPicture);
    struct stat after {};
    ASSERT_EQ(::stat(path("shared/pic").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(aclText(path("shared/pic")), aclBefore);
}
#endif

TEST_F(FileChannel, LinkThatPointsNowhereGetsItsTargetMade) {
    std::filesystem::create_directory(path("real"));
    // A relative target counts from the folder of the link, not from the process's current folder,
    // so the new file must appear in "real" under the test directory.
    std::filesystem::create_symlink("real/pic", path("link"));
    saveZeroPicture(path("link"));
    channel.closeFile();
    EXPECT_TRUE(std::filesystem::is_symlink(path("link")));
    EXPECT_EQ(readFile(path("real/pic")), zeroPicture);
    EXPECT_EQ(entries("real"), std::vector<std::string>{"pic"});
}

// The test runs as root, whom the permissions of "precious" would not stop. The refusal therefore
// has to come from the link: it belongs to nobody, in a sticky folder that everyone may write and
// that root owns.
TEST_F(FileChannel, AnotherUsersLinkInAStickyFolderIsNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "another user's link needs root";
    }
    std::filesystem::create_directory(path("shared"));
    ASSERT_EQ(::chmod(path("shared").c_str(), 01777), 0);
    writeFile(path("precious"), "old");
    std::filesystem::create_symlink(path("precious"), path("shared/pic"));
    // lchown changes the owner of the link itself; chown would follow it and give "precious" away.
    ASSERT_EQ(::lchown(path("shared/pic").c_str(), nobodyId, nobodyId), 0);
    expectFatal([&] { channel.openFile(path("shared/pic"), FileMode::writing); },
                "Path/File access error");
    EXPECT_EQ(readFile(path("precious")), "old");
    EXPECT_TRUE(std::filesystem::is_symlink(path("shared/pic")));
}

// A save through a link in a folder that others may write: followed only
// when the link is the saver's own or the folder owner's, whether the link
// is the file's last part or a folder on the way.
struct SharedFolderLinkCase {
    const char* name;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    bool linkIsAFolder;  // shared/dir -> real, saved as shared/dir/pic
    bool followed;
};

TEST_F(FileChannel, LinksInFoldersThatOthersMayWriteAreFollowedOnlyFromTrustedOwners) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "links of other users need root";
    }
    constexpr uid_t third = 4321;  // a user who is neither the saver nor nobody
    const SharedFolderLinkCase cases[] = {
        {"another user's link, world-writable folder", 0777, 0, nobodyId, false, false},
        {"another user's link, group-writable folder", 0770, 0, nobodyId, false, false},
        {"another user's link to a folder on the way", 0777, 0, nobodyId, true, false},
        {"another user's link, world-writable folder of a third", 0777, third, nobodyId, false,
         false},
        {"the folder owner's link", 0777, nobodyId, nobodyId, false, true},
        {"the folder owner's link to a folder on the way", 0777, nobodyId, nobodyId, true, true},
        {"one's own link", 0777, third, 0, false, true},
        {"another user's link, folder only its owner writes", 0755, 0, nobodyId, false, true},
    };
    for (const SharedFolderLinkCase& test : cases) {
        SCOPED_TRACE(test.name);
        std::filesystem::remove_all(path("shared"));
        std::filesystem::remove_all(path("real"));
        std::filesystem::create_directory(path("real"));
        writeFile(path("real/pic"), "old");
        std::filesystem::create_directory(path("shared"));
        const std::string link = test.linkIsAFolder ? "shared/dir" : "shared/pic";
        std::filesystem::create_symlink(test.linkIsAFolder ? path("real") : path("real/pic"),
                                        path(link));
        ASSERT_EQ(::lchown(path(link).c_str(), test.linkOwner, test.linkOwner), 0);
        ASSERT_EQ(::chown(path("shared").c_str(), test.folderOwner, test.folderOwner), 0);
        ASSERT_EQ(::chmod(path("shared").c_str(), test.folderMode), 0);
        const std::string typed = path(test.linkIsAFolder ? "shared/dir/pic" : "shared/pic");
        if (test.followed) {
            saveZeroPicture(typed);
            channel.closeFile();
            EXPECT_EQ(readFile(path("real/pic")), zeroPicture);
        } else {
            expectFatal([&] { channel.openFile(typed, FileMode::writing); },
                        "Path/File access error");
            EXPECT_FALSE(channel.isOpen());
            EXPECT_EQ(readFile(path("real/pic")), "old");
        }
        EXPECT_EQ(entries("real"), std::vector<std::string>{"pic"});
        EXPECT_TRUE(std::filesystem::is_symlink(path(link)));
    }
}

// The same rule for a user who is not root: in a world-writable folder of
// a third user, root's link is not followed and the user's own is.
TEST_F(FileChannel, AUsersSaveFollowsItsOwnLinkInASharedFolderButNoOneElses) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "links of other users need root";
    }
    constexpr uid_t third = 4321;
    openToOthers();
    std::filesystem::create_directory(path("real"));
    writeFile(path("real/pic"), "old");
    ASSERT_EQ(::chmod(path("real/pic").c_str(), 0666), 0);  // written in place by nobody
    std::filesystem::create_directory(path("shared"));
    std::filesystem::create_symlink(path("real/pic"), path("shared/roots"));
    std::filesystem::create_symlink(path("real/pic"), path("shared/own"));
    ASSERT_EQ(::lchown(path("shared/own").c_str(), nobodyId, nobodyId), 0);
    ASSERT_EQ(::chown(path("shared").c_str(), third, third), 0);
    ASSERT_EQ(::chmod(path("shared").c_str(), 0777), 0);
    EXPECT_TRUE(asNobody([&] {
        expectFatal([&] { channel.openFile(path("shared/roots"), FileMode::writing); },
                    "Path/File access error");
        EXPECT_EQ(readFile(path("real/pic")), "old");
        saveZeroPicture(path("shared/own"));
        channel.closeFile();
        EXPECT_EQ(readFile(path("real/pic")), zeroPicture);
    }));
}

// Removes a folder and everything in it, one level at a time through
// descriptors, so that its depth does not matter.
void removeTree(int parent, const std::string& name) {
    // O_NOFOLLOW makes a symbolic link fail to open, as O_DIRECTORY does with a plain file. Both
    // then fall into the branch that unlinks the name, and the target of a link is left alone.
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0) {
        (void)::unlinkat(parent, name.c_str(), 0);
        return;
    }
    // The names are gathered before anything is removed, so that the listing is not changed while
    // readdir walks through it.
    std::vector<std::string> names;
    // From here on the descriptor belongs to the listing, and closedir closes it too.
    DIR* listing = ::fdopendir(fd);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string entryName = entry->d_name;
        if (entryName != "." && entryName != "..") {
            names.push_back(entryName);
        }
    }
    for (const std::string& entryName : names) {
        // The listing stays open during the recursion because its descriptor is the parent for the
        // next level, so one descriptor is held for each level of depth.
        removeTree(::dirfd(listing), entryName);
    }
    ::closedir(listing);
    (void)::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

TEST_F(FileChannel, LinkInAFolderDeeperThanTheLongestPathIsWrittenThrough) {
    // The way back at the end goes through this descriptor. From here on the test uses relative
    // names, since the full path soon becomes too long to be passed to the system.
    const int start = ::open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(start, 0);
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    // 30 folders of 200 characters: a path of over 6000 bytes.
    const std::string part(200, 'd');
    // Each level adds 201 bytes with its slash, so 30 levels add 6030, beyond Linux's limit of
    // 4096 for one path. Entering each folder right after making it keeps every single name short.
    for (int level = 0; level < 30; ++level) {
        ASSERT_EQ(::mkdir(part.c_str(), 0755), 0);
        ASSERT_EQ(::chdir(part.c_str()), 0);
    }
    ASSERT_EQ(::mkdir("real", 0755), 0);
    writeFile("real/pic", "old");
    ASSERT_EQ(::symlink("real/pic", "pic"), 0);
    ASSERT_EQ(::symlink("real/new", "new"), 0);

    // "pic" points to a file that exists and "new" to one that does not, so both the replacing and
    // the creating of a target are tried at this depth.
    saveZeroPicture("pic");
    channel.closeFile();
    saveZeroPicture("new");
    channel.closeFile();

    struct stat link {};
    EXPECT_EQ(::lstat("pic", &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(readFile("real/pic"), zeroPicture);
    EXPECT_EQ(readFile("real/new"), zeroPicture);
    // The checks above use names relative to the deep folder, so the return comes after them.
    EXPECT_EQ(::fchdir(start), 0);
    ::close(start);
    // This has to happen before TearDown, which changes permissions by whole paths, too long for
    // the system at this depth.
    removeTree(AT_FDCWD, dir_ + "/" + part);
}

TEST_F(FileChannel, NextSaveInTheFolderRemovesTheTemporariesOfDeadSaves) {
    // The first two names have 16 hex digits between ".zebo-" and ".tmp"; the third has four. It
    // does not fit the pattern and must stay, even though nobody holds it.
    const std::string dead = ".zebo-0123456789abcdef.tmp";
    const std::string running = ".zebo-fedcba9876543210.tmp";
    const std::string notOurs = ".zebo-1234.tmp";
    for (const std::string& name : {dead, running, notOurs}) {
        writeFile(path(name), "half a picture");
    }
    std::filesystem::create_directory(path("elsewhere"));
    writeFile(path("elsewhere/" + dead), "half a picture");
    // A save that still runs holds its temporary locked.
    const int held = ::open(path(running).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // An flock lock belongs to one opening of the file, not to the process. The channel opens the
    // file anew and so meets this lock as a foreign one, although the same process holds it. It is
    // released only after the save has finished.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    saveZeroPicture(path("pic"));
    channel.closeFile();
    ::close(held);

    // In the sorted order of entries(): after the common ".zebo-" the digit 1 comes before the
    // letter f.
    const std::vector<std::string> expected = {notOurs, running, "elsewhere", "pic"};
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(entries("elsewhere"), std::vector<std::string>{dead}) << "another folder's";
}

// A save over another user's file makes its temporary that user's at once,
// so a save killed then leaves one that is not the saver's own.
TEST_F(FileChannel, TemporariesOfDeadSavesGoWhoeverOwnsThem) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give files to another user";
    }
    const std::string dead = ".zebo-0123456789abcdef.tmp";
    const std::string running = ".zebo-fedcba9876543210.tmp";
    // Both files get the same owner and mode, so the lock is the one thing that tells the running
    // save from the dead one.
    for (const std::string& name : {dead, running}) {
        writeFile(path(name), "half a picture");
        ASSERT_EQ(::chown(path(name).c_str(), nobodyId, nobodyId), 0);
        ASSERT_EQ(::chmod(path(name).c_str(), 0600), 0);
    }
    const int held = ::open(path(running).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    saveZeroPicture(path("pic"));
    channel.closeFile();
    ::close(held);

    const std::vector<std::string> expected = {running, "pic"};
    EXPECT_EQ(entries(), expected);
}

TEST_F(FileChannel, ChannelUsedOutsideItsWayIsBadFileNumber) {
    // A call that does not fit the channel's state ends the run with the same message in each
    // case: reading or writing while closed, writing while open for reading, and opening a second
    // time.
    expectFatal([&] { channel.readNumber(); }, "Bad file name or number");
    expectFatal([&] { channel.writeText("1"); }, "Bad file name or number");
    channel.closeFile();  // closed: nothing happens
    writeFile(path("pic"), "1");
    channel.openFile(path("pic"), FileMode::reading);
    expectFatal([&] { channel.writeNumber(1.0f, true); }, "Bad file name or number");
    expectFatal([&] { channel.openFile(path("pic"), FileMode::reading); },
                "Bad file name or number");
    // The refused calls neither closed the channel nor used up input, so the item is still there
    // to be read.
    EXPECT_EQ(channel.readNumber(), 1.0f);
}

// --- Failed and broken saves -----------------------------------------------

TEST_F(FileChannel, FullDeviceIsDiskFullAndClosesChannel) {
    // Each write to /dev/full fails for lack of space. The six bytes of the number stay in the
    // buffer, so the error shows only when closeFile sends them out.
    channel.openFile("/dev/full", FileMode::writing);
    channel.writeNumber(15.0f, true);
    expectFatal([&] { channel.closeFile(); }, "Disk full");
    EXPECT_FALSE(channel.isOpen());

    channel.openFile("/dev/full", FileMode::writing);
    // 512 characters fill a whole block, so this time the write fails inside writeText, without
    // waiting for closeFile. That the second openFile above worked shows that the failed close had
    // released the channel.
    expectFatal([&] { channel.writeText(std::string(512, '0')); }, "Disk full");
    EXPECT_FALSE(channel.isOpen());
}

// Lets the process write regular files only up to a size, and makes going
// past it a failed write rather than a signal that ends the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // The signal is ignored before the limit is lowered. Passing a limit raises SIGXFSZ, which
        // by default ends the process; ignored, it leaves a failed write with an error code.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &oldAction_);
        getrlimit(RLIMIT_FSIZE, &oldLimit_);
        rlimit limit = oldLimit_;
        // Only the soft limit changes. The hard limit stays, so that the destructor may raise the
        // soft one again without special rights.
        limit.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        // The limit goes back before the signal action, the reverse of the constructor, so the low
        // limit is not in force together with the default action.
        setrlimit(RLIMIT_FSIZE, &oldLimit_);
        sigaction(SIGXFSZ, &oldAction_, nullptr);
    }
    // A copy would put the old settings back a second time, at the end of its own life.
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
    // The limit holds for the whole process. The outcome is therefore kept in variables outside
    // the block, and the checks run after the limit has been lifted.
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
    // The half-written temporary must be gone too, although its own write was what failed.
    EXPECT_EQ(entries(), std::vector<std::string>{"pic"});
}

TEST_F(FileChannel, BrokenSaveKeepsOldFile) {
    writeFile(path("pic"), "old picture\r\n");
    channel.openFile(path("pic"), FileMode::writing);
    for (int row = 0; row < 10; ++row) {  // 810 bytes: one block went out
        writeRow(std::vector<float>(20, 0.0f));
    }
    // For a regular file closeAtEnd gives up the save, where closeFile would complete it. The
    // block already written must therefore have gone somewhere other than "pic".
    channel.closeAtEnd();
    EXPECT_FALSE(channel.isOpen());
    EXPECT_EQ(readFile(path("pic")), "old picture\r\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"pic"});
}

TEST_F(FileChannel, BrokenFirstSaveLeavesNoFile) {
    channel.openFile(path("new"), FileMode::writing);
    // Five bytes, less than a block, so the save is broken off before any content has been sent
    // out. Even then the name "new" must not appear.
    channel.writeNumber(1.0f, true);
    channel.closeAtEnd();
    EXPECT_TRUE(entries().empty());
}

// --- Locks ---------------------------------------------------------------------

// A lock on the file as another program would hold it: another open of the
// file, so that flock sees it as someone else's even in this process.
class HeldLock {
public:
    HeldLock(const std::string& file, int operation) : fd_(::open(file.c_str(), O_RDONLY)) {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(::flock(fd_, operation | LOCK_NB), 0);
    }
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    void release() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_;
};

// A save in place (here over a file with a second name) writes nothing
// while a reader or another writer holds the file, and goes on once it is
// let go.
TEST_F(FileChannel, ASaveInPlaceWaitsWhileTheFileIsHeld) {
    const struct {
        const char* name;
        int held;
    } cases[] = {{"by a reader", LOCK_SH}, {"by another save", LOCK_EX}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::filesystem::remove(path("other"));
        writeFile(path("pic"), "old picture\r\n");
        ASSERT_EQ(::link(path("pic").c_str(), path("other").c_str()), 0);
        HeldLock lock(path("pic"), test.held);
        std::string whileHeld;
        host.waits = 0;
        host.whileWaiting = [&] {
            if (host.waits == 1) {
                whileHeld = readFile(path("pic"));
                lock.release();
            }
        };
        saveZeroPicture(path("pic"));
        channel.closeFile();
        host.whileWaiting = nullptr;
        EXPECT_GE(host.waits, 1) << "the save did not wait for the lock";
        EXPECT_EQ(whileHeld, "old picture\r\n");
        EXPECT_EQ(readFile(path("pic")), zeroPicture);
        EXPECT_EQ(readFile(path("other")), zeroPicture);
    }
}

// An open waits while a save in place holds the file, and then reads what
// that save wrote.
TEST_F(FileChannel, AnOpenWaitsUntilASaveInPlaceIsDone) {
    writeFile(path("pic"), " 1 , 2 \r\n");
    HeldLock lock(path("pic"), LOCK_EX);
    host.whileWaiting = [&] {
        if (host.waits == 1) {
            writeFile(path("pic"), " 7 , 8 \r\n");
            lock.release();
        }
    };
    channel.openFile(path("pic"), FileMode::reading);
    host.whileWaiting = nullptr;
    EXPECT_GE(host.waits, 1) << "the open did not wait for the lock";
    EXPECT_EQ(channel.readNumber(), 7.0f);
    EXPECT_EQ(channel.readNumber(), 8.0f);
}

// A lock that is never let go holds neither a save nor an open for ever: a
// break ends the wait, and the file is as it was.
TEST_F(FileChannel, ABreakEndsAWaitForALock) {
    writeFile(path("pic"), "old picture\r\n");
    ASSERT_EQ(::link(path("pic").c_str(), path("other").c_str()), 0);
    HeldLock lock(path("pic"), LOCK_EX);

    saveZeroPicture(path("pic"));
    host.checks = 0;
    host.breakAfterChecks = 5;
    std::optional<console::RunEnd> end = endOf([&] { channel.closeFile(); });
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->reason, console::EndReason::breakRequest);
    channel.closeAtEnd();
    EXPECT_EQ(readFile(path("pic")), "old picture\r\n");
    EXPECT_EQ(entries(), (std::vector<std::string>{"other", "pic"}));

    host.checks = 0;
    end = endOf([&] { channel.openFile(path("pic"), FileMode::reading); });
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->reason, console::EndReason::breakRequest);
    EXPECT_FALSE(channel.isOpen());
}

// --- Images ----------------------------------------------------------------

// Image formats of the test's own: a name ending in ".img" is an image;
// bytes that start "IMG" are one, holding the 400 colours that follow (one
// byte each), "IMG?" is one that holds no picture, anything else is not
// one. Written, an image is "IMG", the cells, then what it kept of the
// old file's start.
class TestImages final : public console::ImageFormats {
public:
    bool namesImage(std::string_view path) const override { return path.ends_with(".img"); }
    console::ImageReading read(std::string_view path, std::span<const std::uint8_t> bytes,
                               host::InterruptSource& interrupts) const override {
        ++reads;
        readPath = std::string(path);
        console::ImageReading reading;
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (whileDecoding) {
            whileDecoding();
        }
        if (interrupts.takeInterrupt() != host::Interrupt::none) {
            return reading;  // stopped: what it says does not matter
        }
        if (text.starts_with("IMG?")) {
            reading.outcome = console::ImageReading::Outcome::refused;
            reading.refusal = "the image is 16 x 16";
        } else if (text.starts_with("IMG") && text.size() == 403) {
            reading.outcome = console::ImageReading::Outcome::picture;
            std::copy(bytes.begin() + 3, bytes.end(), reading.colours.begin());
            reading.approximation = "approximated 2 of 400 pixels";
        }
        return reading;
    }
    std::optional<std::string> write(std::string_view, const console::ImageColours& colours,
                                     std::string_view oldStart) const override {
        return "IMG" + std::string(colours.begin(), colours.end()) + "|" + std::string(oldStart);
    }

    std::function<void()> whileDecoding;
    mutable int reads = 0;
    mutable std::string readPath;
};

std::string imageOf(const std::vector<int>& cells) {
    std::string bytes = "IMG";
    for (int cell : cells) {
        bytes += static_cast<char>(cell);
    }
    return bytes;
}

class ImageChannel : public FileChannel {
protected:
    void SetUp() override {
        FileChannel::SetUp();
        channel.useImageFormats(&images);
        channel.setDiagnostics([this](std::string_view line) { said.emplace_back(line); });
    }
    TestImages images;
    std::vector<std::string> said;
};

TEST_F(ImageChannel, AnImageOpensAsItsCellsAndSaysWhatWasApproximated) {
    std::vector<int> cells(400);
    for (int k = 0; k < 400; ++k) {
        cells[k] = (k * 7 + 3) % 256;
    }
    writeFile(path("pic.img"), imageOf(cells));
    channel.openFile(path("pic.img"), FileMode::reading);
    EXPECT_EQ(said, std::vector<std::string>{"zebo: " + path("pic.img") +
                                             ": approximated 2 of 400 pixels"});
    for (int k = 0; k < 400; ++k) {
        ASSERT_EQ(channel.readNumber(), static_cast<float>(cells[k])) << "cell " << k;
    }
    expectFatal([&] { channel.readNumber(); }, "Input past end of file");
    channel.closeFile();
    EXPECT_EQ(images.readPath, path("pic.img"));
}

TEST_F(ImageChannel, AnImageThatHoldsNoPictureEndsTheOpenAtItsFirstItemAndSaysWhy) {
    writeFile(path("small.img"), "IMG?");
    channel.openFile(path("small.img"), FileMode::reading);
    EXPECT_EQ(said,
              std::vector<std::string>{"zebo: " + path("small.img") + ": the image is 16 x 16"});
    expectFatal([&] { channel.readNumber(); }, "Input past end of file");
}

// Picture text under an image's name, and any file whose name is no
// image's, read item by item as always; the formats are asked only of
// images' names.
TEST_F(ImageChannel, WhatIsNoImageReadsAsPictureText) {
    const std::string text = " 15 , 0 \r\n 7 \x1a 8";
    for (const char* name : {"text.img", "text.txt"}) {
        SCOPED_TRACE(name);
        images.reads = 0;
        writeFile(path(name), text);
        channel.openFile(path(name), FileMode::reading);
        EXPECT_EQ(channel.readNumber(), 15.0f);
        EXPECT_EQ(channel.readNumber(), 0.0f);
        EXPECT_EQ(channel.readNumber(), 7.0f);
        expectFatal([&] { channel.readNumber(); }, "Input past end of file");
        channel.closeFile();
        EXPECT_EQ(images.reads, std::string_view(name).ends_with(".img") ? 1 : 0);
    }
    EXPECT_TRUE(said.empty());
}

// The decoder looks for a break itself and stops on one; the channel then
// ends the run with that break, which the decoder took from the host.
TEST_F(ImageChannel, ABreakThatStopsTheDecoderEndsTheRun) {
    images.whileDecoding = [&] { host.breakAfterChecks = host.checks; };
    writeFile(path("pic.img"), imageOf(std::vector<int>(400, 1)));
    std::optional<console::RunEnd> end =
        endOf([&] { channel.openFile(path("pic.img"), FileMode::reading); });
    ASSERT_TRUE(end.has_value()) << "the decoder's break was lost";
    EXPECT_EQ(end->reason, console::EndReason::breakRequest);
    channel.closeAtEnd();
    EXPECT_FALSE(channel.isOpen());
}

// A save to an image's name: the numbers written are the cells (the commas
// have no place in it), each as painting shows it; the new file gets what
// the old one started with, for its style; and it goes whole, by the same
// safe replace, or not at all.
TEST_F(ImageChannel, ASaveToAnImagesNameWritesTheCellsAsAnImage) {
    writeFile(path("pic.img"), "old image");
    channel.openFile(path("pic.img"), FileMode::writing);
    for (int k = 0; k < 400; ++k) {
        channel.writeNumber(k == 0 ? 2.5f : static_cast<float>(k % 248), k % 20 == 19);
        if (k % 20 != 19) {
            channel.writeText(",");
        }
    }
    EXPECT_EQ(readFile(path("pic.img")), "old image") << "nothing before closeFile";
    channel.closeFile();
    std::vector<int> cells(400);
    for (int k = 0; k < 400; ++k) {
        cells[k] = k % 248;
    }
    cells[0] = 2;  // 2.5 shows as 2, halves to even
    EXPECT_EQ(readFile(path("pic.img")), imageOf(cells) + "|old image");
    EXPECT_EQ(entries(), std::vector<std::string>{"pic.img"});

    // Broken off, it leaves the old file; and a new name gets no old start.
    channel.openFile(path("pic.img"), FileMode::writing);
    channel.writeNumber(9.0f, false);
    channel.closeAtEnd();
    EXPECT_EQ(readFile(path("pic.img")), imageOf(cells) + "|old image");
    channel.openFile(path("new.img"), FileMode::writing);
    channel.closeFile();
    EXPECT_EQ(readFile(path("new.img")), imageOf(std::vector<int>(400, 0)) + "|");
}

TEST_F(ImageChannel, ASaveInPlaceToAnImagesNameWaitsForTheFilesLock) {
    writeFile(path("pic.img"), "old image");
    ASSERT_EQ(::link(path("pic.img").c_str(), path("other.img").c_str()), 0);
    HeldLock lock(path("pic.img"), LOCK_SH);
    host.whileWaiting = [&] {
        if (host.waits == 1) {
            writeFile(path("pic.img"), "changed meanwhile");
            lock.release();
        }
    };
    channel.openFile(path("pic.img"), FileMode::writing);
    channel.closeFile();
    host.whileWaiting = nullptr;
    EXPECT_GE(host.waits, 1);
    // The old start was read once the lock was the save's.
    EXPECT_EQ(readFile(path("other.img")),
              imageOf(std::vector<int>(400, 0)) + "|changed meanwhile");
}

// --- Pipes and devices -------------------------------------------------------

TEST_F(FileChannel, EndlessFileIsEndedByBreak) {
    // /dev/zero has no end and holds no separator, so a single readNumber would run on for good
    // unless it asked for a break while reading.
    host.breakAfterChecks = 5;
    channel.openFile("/dev/zero", FileMode::reading);
    std::optional<console::RunEnd> end = endOf([&] { channel.readNumber(); });
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->reason, console::EndReason::breakRequest);
    // The run was ended in the middle of an item; this is the close that must work from that
    // state.
    channel.closeAtEnd();
    EXPECT_FALSE(channel.isOpen());
}

TEST_F(FileChannel, SilentPipeIsEndedByBreak) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    // A writer that never writes keeps the pipe from ending.
    int writer = ::open(path("fifo").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    // No byte arrives here, so the break has to be noticed while waiting for input, not between
    // two blocks that were read.
    host.breakAfterChecks = 3;
    channel.openFile(path("fifo"), FileMode::reading);
    std::optional<console::RunEnd> end = endOf([&] { channel.readNumber(); });
    ::close(writer);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->reason, console::EndReason::breakRequest);
}

TEST_F(FileChannel, PipeIsReadToItsEnd) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    // Opened for reading and writing, the pipe counts as its own reader on Linux, so the open
    // succeeds at once. Opened for writing alone with O_NONBLOCK, it would fail while no reader is
    // there.
    int writer = ::open(path("fifo").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    channel.openFile(path("fifo"), FileMode::reading);
    // The channel is opened before the bytes are written and the writer closed. Were no end open
    // in between, the pipe would drop its content; as it is, the channel reads the bytes and then
    // meets the end.
    ASSERT_EQ(::write(writer, "7,8\r\n", 5), 5);
    ::close(writer);
    EXPECT_EQ(channel.readNumber(), 7.0f);
    EXPECT_EQ(channel.readNumber(), 8.0f);
    expectFatal([&] { channel.readNumber(); }, "Input past end of file");
}

TEST_F(FileChannel, PipeIsWrittenInPlace) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    // The reader has to be there first, since opening a pipe for writing without one is refused.
    // O_NONBLOCK lets this open return without waiting for a writer.
    int reader = ::open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    channel.openFile(path("fifo"), FileMode::writing);
    channel.writeNumber(15.0f, true);
    channel.closeFile();
    char got[16] = {};
    // One blank, two digits, one blank, carriage return and line feed make six bytes.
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
    // A save that put a new file in place of the name would turn the pipe into a regular file;
    // lstat shows that it is still a pipe.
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
    // The bytes only go into the buffer, so this call succeeds without a reader, and the failure
    // appears when closeFile writes them. The channel must be closed all the same.
    channel.writeNumber(1.0f, true);
    expectFatal([&] { channel.closeFile(); }, "Device I/O error");
    EXPECT_FALSE(channel.isOpen());
}

}  // namespace
