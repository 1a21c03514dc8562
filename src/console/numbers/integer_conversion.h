// Whole numbers from floats, as the program uses them for colours and
// indexes: the nearest whole number, halves to even, which must fit in 16
// bits; and the range a colour must be in.
#pragma once

#include "console/run/run_control.h"

#include <cstdint>

namespace console {

// Run-time error 6 when the rounded value lies outside -32768 to 32767.
std::int16_t toInteger(const RunControl& run, float value);

// A whole number as a palette colour, as the screen takes one for text:
// run-time error 5 outside 0 to 255. Shared by the screen and the picture
// tools, so that a tool refuses exactly the values that painting refuses.
std::uint8_t toColourIndex(const RunControl& run, int colour);

}  // namespace console
