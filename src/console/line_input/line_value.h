// Turning a typed line into the string value that line input returns: one
// value, quoted or not. A line that holds more than that is refused, and
// line input asks again with "Redo from start".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace console {

// The value of the line; nothing when anything but the end of the line
// follows the value (a comma after an unquoted value, any character after
// a closing quote and the blanks behind it).
std::optional<std::string> convertLine(std::string_view line);

}  // namespace console
