// Code page 437 and Unicode: typed text, key scripts and file names pass
// between the program's 8-bit codes and the host's UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The code page 437 code of a Unicode character, if it has one. Codes 1 to
// 31 and 127 map from their control characters (text input never hands
// those over as text) as well as from the pictures they show on screen.
std::optional<std::uint8_t> cp437FromUnicode(char32_t character);

// The Unicode character that a code shows; code 0 gives U+0000.
char32_t unicodeFromCp437(std::uint8_t code);

// Decodes the UTF-8 character at pos and moves past it; nothing, and pos
// as it was, for a malformed, overlong, surrogate or out-of-range sequence
// (or pos at the end).
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos);

// Converts code page 437 bytes to UTF-8 (ASCII stays as it is).
std::string utf8FromCp437(std::string_view text);

// Decodes UTF-8 and converts to code page 437; nothing when the text is
// not valid UTF-8 or holds a character that code page 437 lacks.
std::optional<std::string> cp437FromUtf8(std::string_view text);

}  // namespace host
