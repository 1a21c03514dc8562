// The rescued pictures from the command line: `zebo rescued` lists them,
// `zebo --recover` starts with the newest one opened, and `zebo FILE` names
// the picture to open as it would be typed at the prompt.
#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace host {

// zebo rescued: recovers what dead runs left, then lists the rescue files,
// newest first, one a line: when, how the picture left, the path. The exit
// status: 0, or 1 when there is no place for a rescue store.
int listRescuedPictures(std::ostream& out, std::ostream& err);

// zebo --recover: the newest rescue file (after recovering what dead runs
// left), as typed at the prompt; nothing, with a message on err, when there
// is none.
std::optional<std::string> newestRescuedPicture(std::ostream& err);

// A picture file named on the command line (UTF-8) as the prompt would take
// it: code page 437, at most as long as a line of the prompt. Nothing, with
// a message on err, for a name that the prompt could not take.
std::optional<std::string> typedName(const std::string& file, std::ostream& err);

}  // namespace host
