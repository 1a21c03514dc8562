// Outputs in a folder that others may write: a link that another user put
// there is not followed, by a single output or a batch, also where the
// link is the output folder itself; the tool names the file and writes
// nothing. Links of the user's own (or of the folder's owner) still are.
#include "png_fixture.h"
#include "support/play_session.h"
#include "tool_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace testing_support;
using namespace tool_testing;
namespace fs = std::filesystem;

constexpr uid_t nobody = 65534;
constexpr uid_t third = 4321;  // neither the user who runs the tool nor nobody

void plantLink(const std::string& target, const std::string& link, uid_t owner) {
    fs::create_symlink(target, link);
    ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0);
}

TEST(BadOutput, AnotherUsersLinkInAFolderOthersMayWriteIsNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "links of other users need root";
    }
    ScratchDir dir;
    writeFile(dir.file("p.txt"), savedFile(Cells(400, 9)));
    writeFile(dir.file("victim.png"), "precious");
    fs::create_directory(dir.file("elsewhere"));
    fs::create_directory(dir.file("shared"));
    ASSERT_EQ(::chmod(dir.file("shared").c_str(), 0777), 0);
    plantLink(dir.file("victim.png"), dir.file("shared/p.png"), nobody);
    plantLink(dir.file("elsewhere"), dir.file("shared/out"), nobody);
    plantLink(dir.file("mine.png"), dir.file("shared/mine.png"), 0);

    struct Case {
        std::vector<std::string> arguments;
        std::string refused;  // the output named in the message
    };
    const Case cases[] = {
        {{"convert", dir.file("p.txt"), dir.file("shared/p.png")}, dir.file("shared/p.png")},
        {{"convert", "--to", "png", "-o", dir.file("shared"), dir.file("p.txt")},
         dir.file("shared/p.png")},
        {{"convert", "--to", "png", "-o", dir.file("shared/out"), dir.file("p.txt")},
         dir.file("shared/out/p.png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        const ToolResult result = runTool(c.arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "zebo: " + c.refused + ": Path/File access error\n");
    }
    EXPECT_EQ(readFile(dir.file("victim.png")), "precious");
    EXPECT_TRUE(filesIn(dir.file("elsewhere")).empty());
    EXPECT_TRUE(fs::is_symlink(dir.file("shared/p.png")));
    EXPECT_EQ(filesIn(dir.file("shared")).size(), 3u) << "nothing beside the links";

    // The user's own link, even one that points nowhere yet, is written
    // through.
    const ToolResult own = runTool({"convert", dir.file("p.txt"), dir.file("shared/mine.png")});
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(readPng(dir.file("mine.png")).at(0, 0), 9);
    EXPECT_TRUE(fs::is_symlink(dir.file("shared/mine.png")));
}

TEST(BadOutput, AUserWritesThroughItsOwnLinkInASharedFolderButNotThroughRoots) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "links of other users need root";
    }
    ScratchDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    fs::permissions(dir.path(), fs::perms::others_write | fs::perms::group_write,
                    fs::perm_options::remove);
    writeFile(dir.file("p.txt"), savedFile(Cells(400, 9)));
    fs::permissions(dir.file("p.txt"), fs::perms::all);
    for (const char* name : {"roots.png", "own.png"}) {
        writeFile(dir.file(name), "precious");
        // Writable by nobody, who then writes it in place.
        fs::permissions(dir.file(name), fs::perms::all);
    }
    fs::create_directory(dir.file("shared"));
    plantLink(dir.file("roots.png"), dir.file("shared/roots.png"), 0);
    plantLink(dir.file("own.png"), dir.file("shared/own.png"), nobody);
    ASSERT_EQ(::chown(dir.file("shared").c_str(), third, third), 0);
    ASSERT_EQ(::chmod(dir.file("shared").c_str(), 0777), 0);
    ProcessOptions asNobody;
    asNobody.asNobody = true;

    const ToolResult roots =
        runZebo({"convert", dir.file("p.txt"), dir.file("shared/roots.png")}, asNobody);
    EXPECT_EQ(roots.status, 1);
    EXPECT_EQ(roots.err, "zebo: " + dir.file("shared/roots.png") + ": Path/File access error\n");
    EXPECT_EQ(readFile(dir.file("roots.png")), "precious");

    const ToolResult own =
        runZebo({"convert", dir.file("p.txt"), dir.file("shared/own.png")}, asNobody);
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(readPng(dir.file("own.png")).at(0, 0), 9);
}

}  // namespace
