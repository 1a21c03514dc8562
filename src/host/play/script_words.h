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

// A screen pixel written X,Y: X from 0 to 319, Y from 0 to 199, decimal.
bool screenPoint(std::string_view text, int& x, int& y);

// What is wrong with a drag that is not drag:X,Y;X,Y;...
inline constexpr std::string_view badDragText =
    "a drag is drag:X,Y;X,Y;... (erasedrag: too) with X from 0 to 319 and Y from 0 to 199, "
    "no empty point and no ; at its end";

}  // namespace host::play
