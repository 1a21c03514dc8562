// A screenshot's file: named by the time with a counter on a clash, never
// written over anything or through a planted link, enlarged on request,
// and gone again when it could not be written whole.
#include "host/window/screenshot_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using host::window::saveScreenshot;
using host::window::screenshotName;

// Every test saves an all-zero 320 x 200 frame into a fresh folder of its own. The time is fixed
// and shared by saveScreenshot and named(), so the expected file names can be worked out in
// advance and clashes happen on purpose.
class ScreenshotFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("zebo-shots-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The names use local time, so converting here lets the tests pass in whatever time zone
        // the machine has.
        localtime_r(&now, &local);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string named(int n) { return (folder / screenshotName(local, n)).string(); }
    // The width and height in a PNG's header.
    static std::pair<unsigned, unsigned> pngSize(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
        auto word = [&](std::size_t at) {
            unsigned value = 0;
            for (std::size_t i = 0; i < 4; ++i) {
                // PNG stores numbers with the high byte first: 00 00 01 40 gives 1 * 256 + 64 =
                // 320. at() throws on a file that is too short, so a cut-off header fails the
                // test.
                value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
            }
            return value;
        };
        // The width starts at byte 16, after the 8-byte signature and the 4-byte length and 4-byte
        // type of the first chunk; the height follows it.
        return {word(16), word(20)};
    }

    std::array<std::uint8_t, 64000> pixels{};
    std::array<std::uint8_t, 768> palette{};
    std::uint32_t version = 1;
    // The view only points at the three members above, so they have to live as long as it is used.
    host::FrameView frame{pixels.data(), palette.data(), &version};
    fs::path folder;
    std::time_t now = 1700000000;
    std::tm local{};
};

TEST_F(ScreenshotFile, IsNamedByTheTimeWithACounterOnAClash) {
    EXPECT_EQ(screenshotName(local, 1).size(), std::string("zebo-YYYYMMDD-HHMMSS.png").size());
    // "zebo-" plus 8 date digits, a dash and 6 time digits make 20 characters, so the counter goes
    // right before ".png".
    EXPECT_EQ(screenshotName(local, 2), screenshotName(local, 1).substr(0, 20) + "-2.png");
    const auto first = saveScreenshot(folder.string(), frame, 1, now);
    ASSERT_TRUE(first.saved) << first.reason;
    EXPECT_EQ(first.path, named(1));
    const auto second = saveScreenshot(folder.string(), frame, 1, now);
    ASSERT_TRUE(second.saved) << second.reason;
    EXPECT_EQ(second.path, named(2));
    EXPECT_EQ(pngSize(first.path), (std::pair{320u, 200u}));
}

TEST_F(ScreenshotFile, NeverFollowsALinkPlantedUnderItsName) {
    const fs::path target = folder / "elsewhere.png";
    // A check that follows links would take this name as free, and opening it would then create
    // the target.
    fs::create_symlink(target, named(1));  // dangling
    const fs::path kept = folder / "kept.png";
    std::ofstream(kept) << "mine";
    fs::create_symlink(kept, named(2));
    const auto shot = saveScreenshot(folder.string(), frame, 1, now);
    ASSERT_TRUE(shot.saved) << shot.reason;
    // Both links occupy their names, so the counter moves on to 3.
    EXPECT_EQ(shot.path, named(3));
    EXPECT_FALSE(fs::exists(target));
    std::ifstream in(kept);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "mine");
}

TEST_F(ScreenshotFile, IsEnlargedByItsScale) {
    const auto shot = saveScreenshot(folder.string(), frame, 3, now);
    ASSERT_TRUE(shot.saved) << shot.reason;
    EXPECT_EQ(pngSize(shot.path), (std::pair{960u, 600u}));
}

TEST_F(ScreenshotFile, ThatCannotBeWrittenLeavesNothing) {
    const auto nowhere = saveScreenshot((folder / "missing").string(), frame, 1, now);
    EXPECT_FALSE(nowhere.saved);
    EXPECT_NE(nowhere.reason.find("No such file"), std::string::npos) << nowhere.reason;

    // Cut short by the process's file size limit, part way through.
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    // Only the soft limit is lowered; without privileges a process could not raise a lowered hard
    // limit again.
    small.rlim_cur = 100;
    struct sigaction ignore {};
    struct sigaction before {};
    // SIGXFSZ ends the process by default. When it is ignored, the write past the limit fails with
    // an error that saveScreenshot can report.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &before);
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The limit holds for the whole process, so it is lifted again before the checks below, which
    // may write output of their own.
    const auto cut = saveScreenshot(folder.string(), frame, 4, now);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::sigaction(SIGXFSZ, &before, nullptr);
    EXPECT_FALSE(cut.saved);
    // An empty folder also shows that the first attempt did not create "missing".
    EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
