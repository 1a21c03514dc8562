// What a bare token of a key script means: a key name or a single
// character with its modifiers, a raw key word, a break or a snapshot.
// Quoted text and comments are the reader's (key_script.h).
#pragma once

#include "host/play/key_script.h"

#include <string>
#include <string_view>

namespace host::play {

// The event the token stands for; false, with what is wrong in problem,
// when it stands for none.
bool wordEvent(std::string_view token, ScriptEvent& event, std::string& problem);

}  // namespace host::play
