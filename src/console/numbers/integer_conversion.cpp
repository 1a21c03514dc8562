// The float-to-integer conversion behind every colour taken from a cell.
#include "console/numbers/integer_conversion.h"

#include <cmath>

namespace console {

std::int16_t toInteger(const RunControl& run, float value) {
    const double rounded = std::nearbyint(static_cast<double>(value));
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
        run.fatalError(error::overflow);
    }
    return static_cast<std::int16_t>(rounded);
}

std::uint8_t toColourIndex(const RunControl& run, int colour) {
    if (colour < 0 || colour > 255) {
        run.fatalError(error::illegalFunctionCall);
    }
    return static_cast<std::uint8_t>(colour);
}

}  // namespace console
