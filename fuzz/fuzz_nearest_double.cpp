// Random digits and powers of ten for nearestDouble, against the standard
// library's from_chars where this build has it: the two must give the same
// double, or agree that the value is beyond the range.
#include "console/numbers/nearest_double.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 10) {
        return 0;
    }
    std::uint64_t digits = 0;
    std::memcpy(&digits, data, sizeof digits);
    std::int16_t exponent = 0;
    std::memcpy(&exponent, data + 8, sizeof exponent);
    // Up to 18 digits, as a number item keeps, over the whole range.
    digits %= 1'000'000'000'000'000'000ULL;
    const int power = exponent % 700;
    const double result = console::nearestDouble(digits, power);
#if defined(__cpp_lib_to_chars)
    const std::string text = std::to_string(digits) + "e" + std::to_string(power);
    double library = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), library);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        if (result != 0.0 && !std::isinf(result)) {
            std::abort();
        }
    } else if (library != result) {
        std::abort();
    }
#else
    if (std::isnan(result) || result < 0.0) {
        std::abort();
    }
#endif
    return 0;
}
