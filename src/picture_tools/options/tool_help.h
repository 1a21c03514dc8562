// The help texts of the subcommands.
#pragma once

#include <string_view>

namespace picture_tools {

std::string_view convertHelp();
std::string_view checkHelp();
std::string_view paletteHelp();
std::string_view sheetHelp();
std::string_view sliceHelp();

// The lines that `zebo --help` gives the subcommands.
std::string_view toolsSummary();

}  // namespace picture_tools
