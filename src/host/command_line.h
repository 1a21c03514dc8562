// The program's command line: which host runs the editor, and its options.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The first argument names a subcommand when it is one of these; a picture
// file of such a name is opened as ./NAME.
inline constexpr std::array<std::string_view, 6> subcommandNames{"convert", "check", "palette",
                                                                 "sheet",   "slice", "rescued"};

struct CommandLine {
    enum class Action { window, play, rescued, help, version, usageError };
    Action action = Action::window;
    // --play SCRIPT [--snap FILE]
    std::string script;
    std::string snap;
    // FILE: the picture file to open at the start, as typed (UTF-8 here);
    // --recover: the newest rescued picture instead.
    std::optional<std::string> file;
    bool recover = false;
    // The window's options.
    int scale = 0;  // 0: the largest whole scale that fits
    bool fullscreen = false;
    bool tallPixels = false;  // --aspect 4:3
    std::string error;        // for usageError
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The text of --help.
std::string usageText();

}  // namespace host
