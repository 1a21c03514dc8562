// Where screenshots go: the user's pictures folder as the desktop names it
// (XDG_PICTURES_DIR in user-dirs.dirs, what `xdg-user-dir PICTURES` says),
// else ~/Pictures when it exists, else the current folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host::window {

// The value of key (e.g. "XDG_PICTURES_DIR") in the text of a user-dirs.dirs
// file, with $HOME at its start replaced by home; nothing when the file
// does not set it, sets it to something other than "$HOME/..." or an
// absolute path, or sets it to home itself (which turns the folder off).
std::optional<std::string> userDirsEntry(std::string_view fileText, std::string_view key,
                                         std::string_view home);

// The folder for screenshots, from HOME and XDG_CONFIG_HOME as given (null
// when unset); "." for the current folder.
std::string picturesFolder(const char* home, const char* configHome);

}  // namespace host::window
