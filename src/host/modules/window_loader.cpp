// Loading the window's module for a run in a window.
#include "host/modules/module_loader.h"
#include "host/window_run.h"

#include <iostream>

namespace host {

int runWindowFromModule(const CommandLine& line,
                        const std::optional<console::PictureName>& startFile) {
    std::string error;
    const auto* module = static_cast<const WindowModule*>(
        modules::moduleSymbol(windowModuleFile, windowModuleSymbol, error));
    if (module == nullptr) {
        std::cerr << "zebo: cannot open a window: " << error << '\n';
        return 1;
    }
    return module->run(line, startFile);
}

}  // namespace host
