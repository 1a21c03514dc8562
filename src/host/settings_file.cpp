// Reading the settings file. The values are the command line's own
// (--scale N, --aspect 4:3, --fullscreen, --screenshot-scale N), so the two
// say the same thing in the same words.
#include "host/settings_file.h"

#include "host/printable_text.h"
#include "host/small_file.h"

#include <charconv>

namespace host {
namespace {

// Far more than a few settings need; a larger file is not a settings file.
constexpr std::size_t maxSettingsFile = 65536;

// Carriage return is stripped at the end only, which lets files with CRLF line ends parse. The
// result is a view into the caller's text, so it lasts only as long as that text does.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string quoted(std::string_view text) {
    // Appended, not "\"" + text: GCC 12 warns falsely about the
    // insertion at the start in an optimised build.
    std::string out = "\"";
    // The text comes out of a file and goes into a message, so control bytes in it must be escaped
    // first.
    out += printableText(text);
    out += '"';
    return out;
}

std::optional<int> scaleValue(std::string_view text) {
    int value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be the number: "2x" stops before its end, an empty text and one too
    // large for an int give an error status, and "0" falls below the range.
    if (status != std::errc() || end != text.data() + text.size() || value < 1 ||
        value > maxScale) {
        return std::nullopt;
    }
    return value;
}

// The match is exact and in lower case, so "Yes" is neither on nor off and comes back as nothing,
// which the caller reports.
std::optional<bool> switchValue(std::string_view text) {
    for (const std::string_view on : {"yes", "true", "on", "1"}) {
        if (text == on) {
            return true;
        }
    }
    for (const std::string_view off : {"no", "false", "off", "0"}) {
        if (text == off) {
            return false;
        }
    }
    return std::nullopt;
}

// Applies one `key = value`; the problem with it otherwise.
std::optional<std::string> applySetting(std::string_view key, std::string_view value,
                                        WindowSettings& settings) {
    // Both scales share one check and one message. A value that fails returns before the
    // assignment, so a setting made by an earlier line stays.
    if (key == "scale" || key == "screenshot-scale") {
        const std::optional<int> scale = scaleValue(value);
        if (!scale) {
            return std::string(key) + " takes a whole number from 1 to " +
                   std::to_string(maxScale) + ", not " + quoted(value);
        }
        (key == "scale" ? settings.scale : settings.screenshotScale) = scale;
        return std::nullopt;
    }
    if (key == "aspect") {
        if (value != "4:3" && value != "1:1") {
            return "aspect takes 4:3 or 1:1, not " + quoted(value);
        }
        // 1:1 stores false rather than leaving the field empty, so it still counts as set when
        // settings are laid over each other.
        settings.tallPixels = value == "4:3";
        return std::nullopt;
    }
    if (key == "fullscreen") {
        const std::optional<bool> on = switchValue(value);
        if (!on) {
            return "fullscreen takes yes or no, not " + quoted(value);
        }
        settings.fullscreen = on;
        return std::nullopt;
    }
    return "unknown setting " + quoted(key) +
           " (the settings are scale, aspect, fullscreen and screenshot-scale)";
}

}  // namespace

// Fields that the other settings leave unset keep their value here, so the order of calls decides:
// the last one that sets a field wins.
void WindowSettings::overrideWith(const WindowSettings& other) {
    if (other.scale) {
        scale = other.scale;
    }
    // This asks whether a value is present, not whether it is true: a false in other replaces a
    // true here.
    if (other.tallPixels) {
        tallPixels = other.tallPixels;
    }
    if (other.fullscreen) {
        fullscreen = other.fullscreen;
    }
    if (other.screenshotScale) {
        screenshotScale = other.screenshotScale;
    }
}

// A bad line adds a problem and parsing goes on, so one mistake does not cost the other settings.
// When a key is repeated, its last valid line wins.
WindowSettings parseSettings(std::string_view text, std::vector<SettingsProblem>& problems) {
    WindowSettings settings;
    std::size_t number = 0;
    while (!text.empty()) {
        // Blank and comment lines are counted too, so that a problem's number is the line's place
        // in the file, from 1.
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // The line is taken off before any continue below, so each pass shortens the text and the
        // loop ends. A last line without a newline takes all that is left.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // A # starts a comment only at the front of a line: in "scale = 2 # big" the value is "2 #
        // big", which is refused.
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            problems.push_back(
                {number, "not a setting: " + quoted(line) + " (a setting is key = value)"});
            continue;
        }
        // The split is at the first equals sign, so "scale = 2 = 3" has the value "2 = 3". Spaces
        // around the key and the value are dropped.
        if (std::optional<std::string> problem = applySetting(
                trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)), settings)) {
            problems.push_back({number, std::move(*problem)});
        }
    }
    return settings;
}

std::string settingsPath(const char* configHome, const char* home) {
    // A relative XDG_CONFIG_HOME is to be ignored, as the desktop's rules say.
    if (configHome != nullptr && configHome[0] == '/') {
        return std::string(configHome) + "/zebo/zebo.conf";
    }
    if (home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.config/zebo/zebo.conf";
    }
    // With no usable folder the path is empty, which readSettingsFile takes as no settings and no
    // message.
    return {};
}

WindowSettings readSettingsFile(const std::string& path, std::ostream& messages) {
    if (path.empty()) {
        return {};
    }
    std::string text;
    std::string reason;
    switch (readSmallFile(path, maxSettingsFile, text, reason)) {
    case SmallFile::missing:
        // Having no settings file is normal, so nothing is said, unlike a file that is there but
        // fails to read.
        return {};
    case SmallFile::failed:
        messages << "zebo: " << path
                 << ": cannot be read, so no settings were taken from it: " << reason << '\n';
        return {};
    case SmallFile::read:
        break;
    }
    std::vector<SettingsProblem> problems;
    const WindowSettings settings = parseSettings(text, problems);
    for (const SettingsProblem& problem : problems) {
        messages << "zebo: " << path << ":" << problem.line << ": " << problem.message
                 << "; the line is ignored\n";
    }
    return settings;
}

}  // namespace host
