// Whole numbers from floats, as the program uses them for colours and
// indexes: the nearest whole number, halves to even, which must fit in 16
// bits.
#pragma once

#include "console/run/run_control.h"

#include <cstdint>

namespace console {

// Run-time error 6 when the rounded value lies outside -32768 to 32767.
std::int16_t toInteger(const RunControl& run, float value);

}  // namespace console
