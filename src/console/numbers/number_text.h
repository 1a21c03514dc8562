// Number text: the one text form of every number the program shows or
// writes, and the conversion of an item's text back to a value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace console {

// A number text in a fixed buffer: a sign character (blank or "-") and at
// most 7 significant digits; at most 13 characters.
struct NumberText {
    std::array<char, 16> chars{};
    std::size_t length = 0;
    std::string_view view() const { return {chars.data(), length}; }
};

// Never fails. A float that is not finite gives " INF", "-INF" or " NAN".
NumberText formatNumber(float value) noexcept;
NumberText formatNumber(std::int16_t value) noexcept;

// The result of parsing an item: the value in double precision, or a
// run-time error number (6 Overflow, 13 Type mismatch) with error != 0.
struct ParsedNumber {
    double value = 0.0;
    int error = 0;
};

// Looks at the first 255 characters after leading blanks, tabs and line
// feeds. "&H" and "&O" digits beyond 32 bits are error 6; a zero result is
// always +0.
ParsedNumber parseNumber(std::string_view item) noexcept;

}  // namespace console
