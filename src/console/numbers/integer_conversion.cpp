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

}  // namespace console
