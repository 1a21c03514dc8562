// The program's command line: which host runs the editor, and its options.
#pragma once

#include <string>
#include <vector>

namespace host {

struct CommandLine {
    enum class Action { window, play, help, version, usageError };
    Action action = Action::window;
    // --play SCRIPT [--snap FILE]
    std::string script;
    std::string snap;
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
