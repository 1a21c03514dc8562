// Reading user-dirs.dirs ourselves rather than running xdg-user-dir: the
// file is a few shell assignments in one fixed form, which xdg-user-dirs
// itself writes, and reading it needs no shell and no extra program.
#include "host/window/pictures_folder.h"

#include "host/desktop/config_files.h"
#include "host/desktop/small_file.h"

#include <sys/stat.h>

namespace host::window {
namespace {

// stat follows links, so a link that leads to a folder counts as one; a path that cannot be looked
// up does not.
bool isFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// "..." with the shell's backslash escapes inside double quotes.
std::optional<std::string> quotedValue(std::string_view text) {
    // A lone quote is both first and last character, so the length is tested as well.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
        return std::nullopt;
    }
    text = text.substr(1, text.size() - 2);
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The character after a backslash is taken as it is, so a\"b gives a"b; a backslash with
        // nothing after it stays.
        if (text[i] == '\\' && i + 1 < text.size()) {
            value += text[++i];
        } else if (text[i] == '"') {
            return std::nullopt;
        } else {
            value += text[i];
        }
    }
    return value;
}

}  // namespace

std::optional<std::string> userDirsEntry(std::string_view fileText, std::string_view key,
                                         std::string_view home) {
    // Trimmed for the comparison at the end of the loop only; a home of "/" keeps its one slash.
    std::string_view homeFolder = home;
    while (homeFolder.size() > 1 && homeFolder.back() == '/') {
        homeFolder.remove_suffix(1);
    }
    std::optional<std::string> found;
    while (!fileText.empty()) {
        const std::string_view line = takeLine(fileText);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || line.substr(0, equals) != key) {
            continue;
        }
        const std::optional<std::string> value = quotedValue(line.substr(equals + 1));
        // A setting that cannot be used is passed over and leaves an earlier good one in force.
        if (!value) {
            continue;
        }
        std::string path;
        constexpr std::string_view homeVariable = "$HOME";
        // The name must end there: "$HOME" and "$HOME/Bilder" pass, "$HOMEWORK/x" does not.
        if (value->starts_with(homeVariable) &&
            (value->size() == homeVariable.size() || (*value)[homeVariable.size()] == '/')) {
            // With no home, "$HOME/Pictures" would turn into "/Pictures" at the root.
            if (home.empty()) {
                continue;
            }
            path = std::string(home) + value->substr(homeVariable.size());
        } else if (value->starts_with("/")) {
            path = *value;
        } else {
            continue;
        }
        // With home "/home/ann", the value "$HOME/" becomes "/home/ann/" and, once trimmed, equals
        // homeFolder, so it counts as turned off.
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        // The shell reads the file top to bottom: the last setting holds.
        found = path == homeFolder ? std::nullopt : std::optional<std::string>(path);
    }
    return found;
}

std::string picturesFolder(const char* home, const char* configHome) {
    // A std::string must not be built from a null pointer, so an unset HOME becomes the empty
    // string, which userDirsEntry and the fallback below both test for.
    const std::string homeFolder = home != nullptr ? home : "";
    if (const std::string folder = configFolder(configHome, home); !folder.empty()) {
        std::string text;
        std::string reason;
        readSmallFile(folder + "/user-dirs.dirs", 65536, text, reason);
        if (const std::optional<std::string> entry =
                userDirsEntry(text, "XDG_PICTURES_DIR", homeFolder);
            entry && isFolder(*entry)) {
            // An entry whose folder does not exist falls through to ~/Pictures.
            return *entry;
        }
    }
    if (!homeFolder.empty() && isFolder(homeFolder + "/Pictures")) {
        return homeFolder + "/Pictures";
    }
    // saveScreenshot tests for exactly this value and then uses the bare file name.
    return ".";
}

}  // namespace host::window
