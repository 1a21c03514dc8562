// printNumber: a number's print form (its number text and one blank) written
// on the screen as one item.
#pragma once

#include "console/screen/screen.h"

#include <cstdint>

namespace console {

void printNumber(Screen& screen, float value, bool lineEnd);
void printNumber(Screen& screen, std::int16_t value, bool lineEnd);

}  // namespace console
