// The window's title is the host's status line: the program's name, the
// file the picture was last opened from or saved to, whether it has
// changes no file has, and for a few seconds what just happened (a
// screenshot, a picture kept in the rescue store). Kept apart from SDL so
// that the texts can be tested alone.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace host::window {

// How long an event stays in the title.
inline constexpr std::chrono::seconds titleEventTime{4};

// "ZEBO", "ZEBO - PIC.TXT", "ZEBO - PIC.TXT (unsaved)" or "ZEBO (unsaved)",
// then " - " and the event when there is one. fileName is UTF-8.
std::string windowTitle(std::string_view fileName, bool unsaved, std::string_view event);

// The event a diagnostic line tells of: the line without its "zebo: ".
std::string_view titleEvent(std::string_view diagnostic);

}  // namespace host::window
