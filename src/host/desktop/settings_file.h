// The window's settings file, $XDG_CONFIG_HOME/zebo/zebo.conf (by default
// ~/.config/zebo/zebo.conf): plain `key = value` lines for the window
// options, so that a user who launches ZEBO from a menu still gets the
// scale, aspect and full screen they like. The command line overrides it.
// A bad line is reported with its number and otherwise ignored; the
// editor itself has no settings.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The window's options, each one given or not.
struct WindowSettings {
    std::optional<int> scale;            // scale = 1 ... 16
    std::optional<bool> tallPixels;      // aspect = 4:3 or 1:1
    std::optional<bool> fullscreen;      // fullscreen = yes or no
    std::optional<int> screenshotScale;  // screenshot-scale = 1 ... 16

    // Takes every setting that other gives.
    void overrideWith(const WindowSettings& other);
};

// Both scales go up to this.
inline constexpr int maxScale = 16;

// A scale as written (in the settings file or on the command line): a
// whole number from 1 to maxScale, or nothing.
std::optional<int> scaleValue(std::string_view text);

struct SettingsProblem {
    std::size_t line = 0;  // 1-based
    std::string message;
};

// The settings in a settings file's text; a line that is not one goes to
// problems and changes nothing.
WindowSettings parseSettings(std::string_view text, std::vector<SettingsProblem>& problems);

// The settings file's path from XDG_CONFIG_HOME and HOME as given (null
// when unset); empty when there is none.
std::string settingsPath(const char* configHome, const char* home);

// The user's settings, read from the file at path (missing: none); each
// problem, and a file that cannot be read, is said on messages as one line.
WindowSettings readSettingsFile(const std::string& path, std::ostream& messages);

}  // namespace host
