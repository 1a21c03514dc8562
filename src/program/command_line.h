// The program's command line: which host runs the editor, and its options.
#pragma once

#include "host/desktop/settings_file.h"

#include <optional>
#include <string>
#include <vector>

namespace host {

struct CommandLine {
    enum class Action { window, play, rescued, rescuedHelp, help, version, usageError };
    Action action = Action::window;
    // --play SCRIPT [--snap FILE]
    std::string script;
    std::string snap;
    // FILE: the picture file to open at the start, its path as given;
    // --recover: the newest rescued picture instead.
    std::optional<std::string> file;
    bool recover = false;
    // The window's options that were given; they override the settings
    // file's.
    WindowSettings window;
    std::string error;  // for usageError
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The text of --help, and of zebo rescued --help.
std::string usageText();
std::string rescuedHelpText();

}  // namespace host
