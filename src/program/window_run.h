// The editor in a desktop window: the run of `zebo` and `zebo FILE`. It
// lives in the window's module (zebo-window.so, with SDL2 and X11), which
// the program loads only for such a run, so that the play host and the
// picture tools never map the window's libraries.
#pragma once

#include "console/console.h"
#include "program/command_line.h"

#include <optional>

namespace host {

// The run itself (window_run.cpp, in the module): the settings file
// and the command line's window options, the editor, and its end; the
// program's exit status.
int runWindow(const CommandLine& line, const std::optional<console::PictureName>& startFile);

// The program's way to it (window_loader.cpp): loads the module and
// runs the window there; status 1, with the reason on standard error, when
// the module cannot be loaded.
int runWindowFromModule(const CommandLine& line,
                        const std::optional<console::PictureName>& startFile);

inline constexpr char windowModuleFile[] = "zebo-window.so";
inline constexpr char windowModuleSymbol[] = "zebo_window_module";

struct WindowModule {
    decltype(&runWindow) run;
};

}  // namespace host
