// The rescued pictures from the command line: `zebo rescued` lists them,
// and `zebo --recover` starts with the newest one opened.
#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace host {

// zebo rescued: recovers what dead runs left, then lists the rescue files
// of every rescue place, newest first, one a line: when, how the picture
// left, the path. The exit status: 0.
int listRescuedPictures(std::ostream& out, std::ostream& err);

// zebo --recover: the path of the newest rescue file of every rescue place
// (after recovering what dead runs left), to be opened as any path named
// on the command line; nothing, with a message on err, when there is none.
std::optional<std::string> newestRescuedPicture(std::ostream& err);

}  // namespace host
