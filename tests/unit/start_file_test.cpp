// How a path from the command line is opened: by the name the prompt would
// take for it exactly when that name reaches the same file, else by the
// path itself. The typed forms come from the file-name rules (the refused
// characters, "\" between folders, drive letters) and code page 437.
#include "program/start_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* why;
    std::string path;
    bool hostPath;
    std::string text;  // what the editor is handed
};

TEST(StartPictureName, TypedWhereThePromptsNameReachesTheFileElseByPath) {
    const std::string a255(255, 'a');
    const Case cases[] = {
        {"a plain name", "p.txt", false, "p.txt"},
        {"a whole path", "/home/u/Pictures/ship.txt", false, "/home/u/Pictures/ship.txt"},
        {"dots and blanks", "../a b/./ c.txt", false, "../a b/./ c.txt"},
        {"the empty name: ABRIR's own report", "", false, ""},
        {"a letter of code page 437", "\xC3\xA9.txt", false, "\x82.txt"},
        {"the sharp s", "\xC3\x9F.txt", false, "\xE1.txt"},
        {"a prompt's line of 255 characters", a255, false, a255},
        {"255 characters in 256 bytes", a255.substr(1) + "\xC3\xA9", false,
         a255.substr(1) + "\x82"},
        {"a comma", "my sprite, v2.txt", true, "my sprite, v2.txt"},
        {"a plus", "hero+1.txt", true, "hero+1.txt"},
        {"a semicolon", "/tmp/a;b.txt", true, "/tmp/a;b.txt"},
        {"brackets", "[1].txt", true, "[1].txt"},
        {"equals", "a=b.txt", true, "a=b.txt"},
        {"a colon", "at 10:30.txt", true, "at 10:30.txt"},
        {"what would be a drive", "C:pic.txt", true, "C:pic.txt"},
        {"a backslash, which the prompt reads as a folder", "a\\b.txt", true, "a\\b.txt"},
        {"beta, which the prompt reads as the sharp s", "\xCE\xB2.txt", true, "\xCE\xB2.txt"},
        {"a letter code page 437 lacks", "\xC3\xB8.txt", true, "\xC3\xB8.txt"},
        {"a smiley, which the prompt reads as a control code", "\xE2\x98\xBA.txt", true,
         "\xE2\x98\xBA.txt"},
        {"a tab", "a\tb.txt", true, "a\tb.txt"},
        {"bytes that are not UTF-8", "\xFF.txt", true, "\xFF.txt"},
        {"longer than the prompt's line", a255 + "a", true, a255 + "a"},
        {"a 300-character path", "/" + std::string(299, 'd'), true, "/" + std::string(299, 'd')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const console::PictureName name = host::startPictureName(c.path);
        EXPECT_EQ(name.hostPath, c.hostPath);
        EXPECT_EQ(name.text, c.text);
    }
}

}  // namespace
