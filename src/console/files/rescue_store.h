// The rescue store: where an unsaved picture goes when a run ends by a
// fatal error, a break or a closed window, so that no picture is lost.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace console {

struct RescueResult {
    std::optional<std::string> path;  // where the picture went, if anywhere
    std::string message;              // one line for the user
};

// Writes the contents to a new file under $XDG_STATE_HOME/zebo/ (default
// ~/.local/state/zebo/), named by date and time, never over another file.
RescueResult storeRescue(std::string_view contents);

}  // namespace console
