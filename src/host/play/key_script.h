// Key scripts: the play host's input, parsed whole before the program
// starts, so that a script error is reported before anything runs.
#pragma once

#include "host/host.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace host::play {

struct ScriptEvent {
    enum class Kind {
        key,          // a key word typed
        snap,         // write the screen to path at the next key wait
        breakAtWait,  // Ctrl+Break: at the next key wait's statement check
        breakAfter,   // Ctrl+Break:N: at the N-th statement check
    };
    Kind kind = Kind::key;
    KeyWord key;
    std::string path;    // for snap
    unsigned count = 0;  // for breakAfter, 1 or more
};

struct ScriptError {
    int line = 0;         // 1-based
    std::string token;    // as written in the script
    std::string message;  // what is wrong with it
};

using ParsedScript = std::variant<std::vector<ScriptEvent>, ScriptError>;

ParsedScript parseKeyScript(std::string_view text);

}  // namespace host::play
