// Loading the window's module for a run in a window.
#include "host/desktop/module_loader.h"
#include "program/window_run.h"

#include <iostream>

namespace host {

int runWindowFromModule(const CommandLine& line,
                        const std::optional<console::PictureName>& startFile) {
    std::string error;
    const auto* module = static_cast<const WindowModule*>(
        modules::moduleSymbol(windowModuleFile, windowModuleSymbol, error));
    if (module == nullptr) {
        // Said plainly: a package installed in part should not look like
        // a failure of the display.
        std::cerr << "zebo: cannot open a window: " << error
                  << " (zebo --play and the picture tools need no window)\n";
        return 1;
    }
    return module->run(line, startFile);
}

}  // namespace host
