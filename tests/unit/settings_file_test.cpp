// The settings file: each key with its values, comments and blank lines,
// a bad line named by its number and otherwise ignored, the command line
// over the file, and where the file is.
#include "host/desktop/settings_file.h"

#include "support/play_session.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using host::parseSettings;
using host::SettingsProblem;
using host::WindowSettings;

// Parses text that should hold no mistakes: each problem found is added as a test failure with its
// line and message, so a caller needs to look only at the settings. ADD_FAILURE doesn't stop the
// test, and the settings are still returned.
WindowSettings parsed(const std::string& text) {
    std::vector<SettingsProblem> problems;
    WindowSettings settings = parseSettings(text, problems);
    for (const SettingsProblem& problem : problems) {
        ADD_FAILURE() << "line " << problem.line << ": " << problem.message;
    }
    return settings;
}

TEST(SettingsFile, EachKeyTakesItsValues) {
    EXPECT_EQ(parsed("scale = 3").scale, 3);
    EXPECT_EQ(parsed("scale=16").scale, 16);
    EXPECT_EQ(parsed("scale = 1").scale, 1);
    EXPECT_EQ(parsed("aspect = 4:3").tallPixels, true);
    EXPECT_EQ(parsed("aspect = 1:1").tallPixels, false);
    for (const char* on : {"yes", "true", "on", "1"}) {
        EXPECT_EQ(parsed(std::string("fullscreen = ") + on).fullscreen, true) << on;
    }
    // An off value has to come out as a set false, which is not the same as unset:
    // TheCommandLineOverridesTheFile relies on that difference.
    for (const char* off : {"no", "false", "off", "0"}) {
        EXPECT_EQ(parsed(std::string("fullscreen = ") + off).fullscreen, false) << off;
    }
    EXPECT_EQ(parsed("screenshot-scale = 4").screenshotScale, 4);
    // Nothing said, nothing set.
    const WindowSettings none = parsed("# a comment\n\n   \n\t# scale = 3\n");
    EXPECT_FALSE(none.scale || none.tallPixels || none.fullscreen || none.screenshotScale);
}

TEST(SettingsFile, LinesEndAsTheyMayAndTheLastSettingHolds) {
    // The first two lines end in "\r\n", the third in "\n" and the last in nothing. The scale is
    // given twice, 2 and then 5, so 5 must remain.
    const WindowSettings settings =
        parsed("\tscale  =  2 \r\nscale = 5\r\naspect = 4:3\nfullscreen = yes");
    EXPECT_EQ(settings.scale, 5);
    EXPECT_EQ(settings.tallPixels, true);
    EXPECT_EQ(settings.fullscreen, true);
}

TEST(SettingsFile, ABadLineIsNamedAndIgnored) {
    struct Case {
        std::string line;
        // Only has to occur somewhere in the message, so a row can give just the part that matters
        // to it.
        std::string says;  // in the message
    };
    // 0 and 17 lie just outside the range of 1 to 16. The last row puts control characters in the
    // key, which the message must spell out as the visible text \x1b and \x07.
    const Case cases[] = {
        {"scale = 0", "scale takes a whole number from 1 to 16, not \"0\""},
        {"scale = 17", "not \"17\""},
        {"scale = 2x", "not \"2x\""},
        {"scale =", "not \"\""},
        {"screenshot-scale = -1", "screenshot-scale takes a whole number"},
        {"aspect = 16:9", "aspect takes 4:3 or 1:1"},
        {"fullscreen = maybe", "fullscreen takes yes or no"},
        {"scal = 3", "unknown setting \"scal\""},
        {"Scale = 3", "unknown setting \"Scale\""},
        {"scale 3", "not a setting: \"scale 3\""},
        {"\x1b]0;x\x07 = 1", "unknown setting \"\\x1b]0;x\\x07\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<SettingsProblem> problems;
        // The row's line comes third, after a setting and a comment, so the expected number 3 also
        // shows that comment lines are counted.
        const WindowSettings settings =
            parseSettings("aspect = 4:3\n# next\n" + c.line + "\nfullscreen = yes\n", problems);
        // An ASSERT, because problems[0] is read next; when it fails, the remaining rows are not
        // run.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].line, 3u);
        EXPECT_NE(problems[0].message.find(c.says), std::string::npos) << problems[0].message;
        EXPECT_EQ(problems[0].message.find('\x1b'), std::string::npos);
        // The lines around it count.
        EXPECT_EQ(settings.tallPixels, true);
        EXPECT_EQ(settings.fullscreen, true);
    }
}

TEST(SettingsFile, TheCommandLineOverridesTheFile) {
    WindowSettings file = parsed("scale = 2\naspect = 4:3\nfullscreen = yes\nscreenshot-scale = 3");
    WindowSettings line;
    line.scale = 5;
    line.fullscreen = false;
    // Changes file in place: scale and fullscreen are set in line and replace 2 and yes, while the
    // two fields left unset there keep the file's values.
    file.overrideWith(line);
    EXPECT_EQ(file.scale, 5);
    EXPECT_EQ(file.fullscreen, false);
    EXPECT_EQ(file.tallPixels, true);
    EXPECT_EQ(file.screenshotScale, 3);
}

TEST(SettingsFile, LivesInTheUsersConfigFolder) {
    EXPECT_EQ(host::settingsPath("/cfg", "/home/u"), "/cfg/zebo/zebo.conf");
    EXPECT_EQ(host::settingsPath(nullptr, "/home/u"), "/home/u/.config/zebo/zebo.conf");
    // Only an absolute first folder is used; a relative, empty or null one falls back to .config
    // under the home folder.
    EXPECT_EQ(host::settingsPath("relative", "/home/u"), "/home/u/.config/zebo/zebo.conf");
    EXPECT_EQ(host::settingsPath("", "/home/u"), "/home/u/.config/zebo/zebo.conf");
    // With neither folder known there is no path, told by an empty string.
    EXPECT_EQ(host::settingsPath(nullptr, nullptr), "");
}

TEST(SettingsFile, ReadingSaysEveryProblemWithTheFilesNameAndLine) {
    testing_support::ScratchDir dir;
    const std::string path = dir.file("zebo.conf");
    std::ostringstream messages;
    EXPECT_FALSE(host::readSettingsFile(path, messages).scale);  // no file: no settings
    EXPECT_EQ(messages.str(), "");

    testing_support::writeFile(path, "scale = 3\nbogus\naspect = 9:9\n");
    const WindowSettings settings = host::readSettingsFile(path, messages);
    EXPECT_EQ(settings.scale, 3);
    // The whole text is compared, so the problems must come in line order with nothing else
    // written, and the good first line still counts.
    EXPECT_EQ(messages.str(),
              "zebo: " + path + ":2: not a setting: \"bogus\" (a setting is key = value); " +
                  "the line is ignored\n" + "zebo: " + path +
                  ":3: aspect takes 4:3 or 1:1, not \"9:9\"; the line is ignored\n");

    // A folder in place of the file also gives no settings but, unlike a missing file, is
    // reported.
    std::ostringstream folder;
    EXPECT_FALSE(host::readSettingsFile(dir.path().string(), folder).scale);
    EXPECT_NE(folder.str().find("cannot be read"), std::string::npos) << folder.str();
}

}  // namespace
