// The rescue store: where an unsaved picture goes when a run ends by a
// fatal error, a break or a closed window, so that no picture is lost.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace console {

// Writes the contents to a new file under $XDG_STATE_HOME/zebo/ (default
// ~/.local/state/zebo/), named by date and time, and names it in one line on
// standard error. Gives the path, or nothing (with a line saying why) when
// it could not be written.
std::optional<std::string> storeRescue(std::string_view contents);

}  // namespace console
