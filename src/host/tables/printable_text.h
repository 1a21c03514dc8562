// Text from outside the program (a script's token, a line of the settings
// file, a path) quoted in a message on the user's terminal. Such text may
// hold escape sequences that would retitle or reprogram the terminal, or
// be megabytes long; a message must show what it was without doing either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// How many bytes of the text a message shows before it shortens it.
inline constexpr std::size_t printableLimit = 60;

// The text as a message shows it: printable UTF-8 as it is, every other
// byte (controls, DEL, C1 controls, bytes that are not UTF-8) as \xNN. A
// text longer than printableLimit bytes keeps its start and says how long
// it was: `abc... (50000000 bytes)`. wholeLength is the length of the
// whole text when only its start is given.
std::string printableText(std::string_view text, std::uint64_t wholeLength = 0);

// A file name as a message shows it: escaped as above but never
// shortened, since the name is what the user has to find.
std::string printableName(std::string_view name);

}  // namespace host
