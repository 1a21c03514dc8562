// What the user's small configuration files have in common (the window's
// settings file, the desktop's user-dirs.dirs): the folder they live in,
// and their lines of key and value with blanks and comments between.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The user's configuration folder from XDG_CONFIG_HOME and HOME as given
// (null when unset): XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config; empty when there is neither.
std::string configFolder(const char* configHome, const char* home);

// The text without the blanks around it (and without the carriage return
// of a line written on DOS or Windows).
std::string_view trimmed(std::string_view text);

// Takes the next line off the front of text and gives it trimmed, without
// its line end.
std::string_view takeLine(std::string_view& text);

}  // namespace host
