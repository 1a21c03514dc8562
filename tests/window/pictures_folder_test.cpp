// Where screenshots go: the desktop's pictures folder from user-dirs.dirs,
// else ~/Pictures when it exists, else the current folder.
#include "host/window/pictures_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using host::window::picturesFolder;
using host::window::userDirsEntry;

// Each case pairs a file's text with the folder expected for a home of /home/u, where nullopt
// means no usable entry. The last assignment wins, a closing slash is dropped, \" becomes a plain
// quote, and $HOME counts only as a whole name, so $HOMEWORK is refused.
TEST(UserDirs, ReadsTheEntryAsTheShellWould) {
    struct Case {
        const char* file;
        std::optional<std::string> entry;
    };
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/u/Pictures"},
        {"XDG_PICTURES_DIR=\"/srv/shots/\"", "/srv/shots"},
        {"# XDG_PICTURES_DIR=\"/no\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n", std::nullopt},
        {"  XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"  \r\n", "/home/u/My \"Pics\""},
        {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/u/b"},
        // Set to the home folder itself: the desktop's way of turning it off.
        {"XDG_PICTURES_DIR=\"$HOME/\"", std::nullopt},
        {"XDG_PICTURES_DIR=\"$HOME\"", std::nullopt},
        // Not in the file's form.
        {"XDG_PICTURES_DIR=$HOME/Pictures", std::nullopt},
        {"XDG_PICTURES_DIR=\"relative/dir\"", std::nullopt},
        {"XDG_PICTURES_DIR=\"$HOMEWORK\"", std::nullopt},
        {"XDG_PICTURES_DIRS=\"/x\"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(userDirsEntry(c.file, "XDG_PICTURES_DIR", "/home/u"), c.entry) << c.file;
    }
}

class PicturesFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        home = fs::temp_directory_path() /
               ("zebo-pictures-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home);
        fs::create_directories(home / ".config");
    }
    void TearDown() override { fs::remove_all(home); }
    void userDirs(const std::string& text) {
        std::ofstream(home / ".config" / "user-dirs.dirs") << text;
    }
    // With no configuration folder given, the lookup falls back to .config under home, where
    // userDirs() writes.
    std::string folder() { return picturesFolder(home.c_str(), nullptr); }
    fs::path home;
};

TEST_F(PicturesFolder, IsTheDesktopsFolderWhenItExists) {
    fs::create_directories(home / "Bilder");
    fs::create_directories(home / "Pictures");
    userDirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    // Pictures exists too, so this shows that the entry takes precedence over it.
    EXPECT_EQ(folder(), (home / "Bilder").string());
    // Under XDG_CONFIG_HOME when that is set.
    fs::create_directories(home / "elsewhere");
    // The root folder must keep its only slash, although a closing slash is dropped from other
    // paths.
    std::ofstream(home / "elsewhere" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"/\"\n";
    EXPECT_EQ(picturesFolder(home.c_str(), (home / "elsewhere").c_str()), "/");
}

TEST_F(PicturesFolder, FallsBackToPicturesThenTheCurrentFolder) {
    userDirs("XDG_PICTURES_DIR=\"$HOME/Missing\"\n");
    // The entry names a folder that does not exist, and Pictures has not been made yet, so only
    // the current folder is left.
    EXPECT_EQ(folder(), ".");
    fs::create_directories(home / "Pictures");
    EXPECT_EQ(folder(), (home / "Pictures").string());
    EXPECT_EQ(picturesFolder(nullptr, nullptr), ".");
}

}  // namespace
