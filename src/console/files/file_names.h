// File names as the user types them, and the paths of this host that they
// stand for.
//
// A typed name is code page 437 text in the PC's own form: "\" or "/"
// between directories, perhaps a drive letter in front. This host has one
// tree of directories and no drives, and names in UTF-8; the mapping here
// is the one place that knows both forms.
#pragma once

#include <string>
#include <string_view>

namespace console {

// A typed name checked and mapped: the host path, or the run-time error
// number (error != 0) that the name itself gives.
struct HostPath {
    std::string path;
    int error = 0;
};

// Checks a typed name and maps it onto this host:
// - empty: 52, "Bad file name or number";
// - "*", "?", a character below 32, the double quote, "+", ",", ";", "<",
//   "=", ">", "[", "]", "|", or a colon anywhere but right after a leading
//   drive letter: 64, "Bad file name";
// - a drive letter and a colon: 68, "Device unavailable", since no drive
//   exists here, whatever follows the colon;
// - otherwise "\" becomes "/" and the name becomes UTF-8, letter case and
//   length as typed ("." and ".." keep their meaning).
HostPath hostPathFromName(std::string_view name);

// The directory that holds the last part of a host path: "a/b" gives "a",
// "b" gives ".", "/b" gives "/". Trailing "/" are ignored ("a/b/" gives "a").
std::string parentDirectory(std::string_view path);

// The last part of a host path, without trailing "/".
std::string lastPart(std::string_view path);

// Does the path end in "/" (ask for a folder)?
bool endsWithSlash(std::string_view path);

}  // namespace console
