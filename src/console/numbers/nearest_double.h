// The double nearest to a decimal number, as reading a number item needs
// it: correctly rounded, ties to even, in every build the program has
// (some standard libraries it is built with have no floating-point
// from_chars, and strtod would bring the locale in).
#pragma once

#include <cstdint>

namespace console {

// The double nearest to digits * 10^exponent, ties to the even one. A value
// beyond the largest double gives +infinity, one that rounds to below the
// smallest subnormal gives +0. Never fails.
double nearestDouble(std::uint64_t digits, std::int64_t exponent) noexcept;

}  // namespace console
