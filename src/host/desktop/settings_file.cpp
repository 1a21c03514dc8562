// Reading the settings file. The values are the command line's own
// (--scale N, --aspect 4:3, --fullscreen, --screenshot-scale N), so the two
// say the same thing in the same words.
#include "host/desktop/settings_file.h"

#include "host/desktop/config_files.h"
#include "host/desktop/small_file.h"
#include "host/tables/printable_text.h"

#include <charconv>

namespace host {
namespace {

// Far more than a few settings need; a larger file is not a settings file.
constexpr std::size_t maxSettingsFile = 65536;

std::string quoted(std::string_view text) {
    // Appended, not "\"" + text: GCC 12 warns falsely about the
    // insertion at the start in an optimised build.
    std::string out = "\"";
    out += printableText(text);
    out += '"';
    return out;
}

// The match is exact, so "Yes" gives nothing; callers must tell that apart from a given false.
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
    if (key == "scale" || key == "screenshot-scale") {
        // The value is checked before anything is assigned, so a bad line leaves what an earlier
        // line set.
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
        // Just two values get here, so 1:1 is stored as a given false, not left unset, and can
        // still override a 4:3.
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

std::optional<int> scaleValue(std::string_view text) {
    int value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, or "2x" would pass as 2. An empty text, "+2" and a number
    // too large for int fail in from_chars; "17" parses but is over maxScale.
    if (status != std::errc() || end != text.data() + text.size() || value < 1 ||
        value > maxScale) {
        return std::nullopt;
    }
    return value;
}

// Tests whether an option is given, not its value: a false in other replaces a true here, while an
// unset one changes nothing. So the settings that win are the argument.
void WindowSettings::overrideWith(const WindowSettings& other) {
    if (other.scale) {
        scale = other.scale;
    }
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

WindowSettings parseSettings(std::string_view text, std::vector<SettingsProblem>& problems) {
    WindowSettings settings;
    // The number also goes up for blank and comment lines, so a problem names the line as an
    // editor counts it: in "\n\nscale=99" it is 3.
    for (std::size_t number = 1; !text.empty(); ++number) {
        const std::string_view line = takeLine(text);
        // The line is already trimmed, so an indented # starts a comment too. One after a value
        // does not: "scale = 2 # big" is refused, with "2 # big" as its value.
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            problems.push_back(
                {number, "not a setting: " + quoted(line) + " (a setting is key = value)"});
            continue;
        }
        // The first = splits the line, and further ones stay in the value. Lines apply in order,
        // so of two good lines with the same key the later one wins.
        if (std::optional<std::string> problem = applySetting(
                trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)), settings)) {
            problems.push_back({number, std::move(*problem)});
        }
    }
    return settings;
}

std::string settingsPath(const char* configHome, const char* home) {
    const std::string folder = configFolder(configHome, home);
    // An empty folder stays empty, which readSettingsFile takes as no file; with the ending added
    // it would name a path at the root.
    return folder.empty() ? folder : folder + "/zebo/zebo.conf";
}

WindowSettings readSettingsFile(const std::string& path, std::ostream& messages) {
    if (path.empty()) {
        return {};
    }
    std::string text;
    std::string reason;
    switch (readSmallFile(path, maxSettingsFile, text, reason)) {
    // Having no settings file is normal, so nothing is said.
    case SmallFile::missing:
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
    // Problems do not undo the good lines: those settings are returned all the same.
    for (const SettingsProblem& problem : problems) {
        messages << "zebo: " << path << ":" << problem.line << ": " << problem.message
                 << "; the line is ignored\n";
    }
    return settings;
}

}  // namespace host
