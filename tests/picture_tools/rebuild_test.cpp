// A batch over its own earlier outputs (a rebuild): an output that already
// holds what the batch makes stays as it is, written now; one that changes
// is replaced and keeps the old file's mode (and ACL, where it had one),
// with nothing set on the new file that it has already. strace shows what
// the batch asked of the system.
#include "png_fixture.h"
#include "support/play_session.h"
#include "tool_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef ZEBO_TEST_ACL
#include <acl/libacl.h>
#include <sys/acl.h>
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace testing_support;
using namespace tool_testing;
namespace fs = std::filesystem;

constexpr int outputs = 6;

bool straceWorks() {
    return std::system("strace -f -o /dev/null true 2>/dev/null") == 0;
}

// The batch of p0.txt ... p5.txt (colours from first) into DIR/out as PNG,
// under strace; its trace of the calls that set a file's attributes, and
// of those that put a file in place.
std::vector<std::string> tracedBatch(const ScratchDir& dir, int first) {
    for (int n = 0; n < outputs; ++n) {
        writeFile(dir.file("p" + std::to_string(n) + ".txt"), savedFile(Cells(400, first + n)));
    }
    // The leak check of a sanitizer build cannot run under a tracer.
    std::string command = "env ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o '" + dir.file("trace") +
                          "' -e trace=setxattr,fsetxattr,lsetxattr,fchmod,fchown,fchmodat,"
                          "fchownat,chmod,chown,rename,renameat,renameat2,linkat '" +
                          zeboBinary() + "' convert --to png -o '" + dir.file("out") + "'";
    for (int n = 0; n < outputs; ++n) {
        command += " '" + dir.file("p" + std::to_string(n) + ".txt") + "'";
    }
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> calls;
    std::ifstream trace(dir.file("trace"));
    for (std::string line; std::getline(trace, line);) {
        calls.push_back(line);
    }
    return calls;
}

std::string out(const ScratchDir& dir, int n) {
    return dir.file("out/p" + std::to_string(n) + ".png");
}

int callsOf(const std::vector<std::string>& calls, const std::string& name) {
    int count = 0;
    for (const std::string& call : calls) {
        count += call.find(name + "(") != std::string::npos ? 1 : 0;
    }
    return count;
}

TEST(Rebuild, OutputsThatHoldWhatTheBatchMakesStayAndAreWrittenNow) {
    if (!straceWorks()) {
        GTEST_SKIP() << "strace cannot trace programs here";
    }
    ScratchDir dir;
    fs::create_directory(dir.file("out"));
    tracedBatch(dir, 1);
    std::vector<struct stat> before(outputs);
    for (int n = 0; n < outputs; ++n) {
        // An old time, so that the rebuild's is later whatever the clock.
        const timespec old[2] = {{946684800, 0}, {946684800, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, out(dir, n).c_str(), old, 0), 0);
        ASSERT_EQ(::stat(out(dir, n).c_str(), &before[n]), 0);
    }

    const std::vector<std::string> calls = tracedBatch(dir, 1);

    EXPECT_TRUE(calls.empty()) << calls.front();
    for (int n = 0; n < outputs; ++n) {
        struct stat after {};
        ASSERT_EQ(::stat(out(dir, n).c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before[n].st_ino);
        EXPECT_GT(after.st_mtim.tv_sec, before[n].st_mtim.tv_sec);
        EXPECT_EQ(readPng(out(dir, n)).at(0, 0), 1 + n);
    }
    EXPECT_EQ(filesIn(dir.file("out")).size(), static_cast<std::size_t>(outputs));
}

TEST(Rebuild, ChangedOutputsWithoutAclAreReplacedWithNothingSetOnTheNewFile) {
    if (!straceWorks()) {
        GTEST_SKIP() << "strace cannot trace programs here";
    }
    ScratchDir dir;
    fs::create_directory(dir.file("out"));
    tracedBatch(dir, 1);
    for (int n = 0; n < outputs; ++n) {
        // A mode that no usual umask takes bits from.
        ASSERT_EQ(::chmod(out(dir, n).c_str(), 0640), 0);
    }

    const std::vector<std::string> calls = tracedBatch(dir, 100);

    for (const char* name : {"setxattr", "fsetxattr", "fchmod", "fchown"}) {
        EXPECT_EQ(callsOf(calls, name), 0) << name;
    }
    EXPECT_EQ(callsOf(calls, "renameat"), outputs);
    for (int n = 0; n < outputs; ++n) {
        struct stat after {};
        ASSERT_EQ(::stat(out(dir, n).c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, 0640u);
        EXPECT_EQ(readPng(out(dir, n)).at(0, 0), 100 + n);
    }
    EXPECT_EQ(filesIn(dir.file("out")).size(), static_cast<std::size_t>(outputs));
}

#ifdef ZEBO_TEST_ACL
// An old output with an ACL of its own keeps it when it is replaced.
TEST(Rebuild, AChangedOutputWithAnAclKeepsIt) {
    if (!straceWorks()) {
        GTEST_SKIP() << "strace cannot trace programs here";
    }
    ScratchDir dir;
    fs::create_directory(dir.file("out"));
    tracedBatch(dir, 1);
    acl_t acl = acl_from_text("u::rw-,u:nobody:rw-,g::r--,m::rw-,o::---");
    ASSERT_NE(acl, nullptr);
    ASSERT_EQ(acl_set_file(out(dir, 2).c_str(), ACL_TYPE_ACCESS, acl), 0);
    acl_free(acl);

    const std::vector<std::string> calls = tracedBatch(dir, 100);

    EXPECT_EQ(callsOf(calls, "fsetxattr"), 1);
    acl_t kept = acl_get_file(out(dir, 2).c_str(), ACL_TYPE_ACCESS);
    ASSERT_NE(kept, nullptr);
    char* text = acl_to_any_text(kept, nullptr, ',', 0);
    EXPECT_STREQ(text, "user::rw-,user:nobody:rw-,group::r--,mask::rw-,other::---");
    acl_free(text);
    acl_free(kept);
    EXPECT_EQ(readPng(out(dir, 2)).at(0, 0), 102);
}
#endif

}  // namespace
