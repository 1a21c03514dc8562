// nearestDouble against two oracles of its own. The compiler reads decimal
// literals with correct rounding, so a table of literals gives the worked
// cases: ties, the ends of the range, subnormals. For many more values an
// exact check in decimal arithmetic (base 10^9, nothing shared with the
// conversion's binary limbs): the value lies between the midpoints to the
// result's two neighbours, and on a midpoint only when the result is even.
// The values: random digits at random powers of ten over the whole range,
// and decimals within one unit of the 18th digit of a midpoint between two
// doubles, where rounding is hardest. Where the standard library has a
// floating-point from_chars, it must agree as well.
#include "console/numbers/nearest_double.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

struct LiteralCase {
    std::uint64_t digits;
    std::int64_t exponent;
    double expected;
};

TEST(NearestDouble, WorkedCasesGiveTheLiteralsValue) {
    const LiteralCase cases[] = {
        {0, 0, 0.0},
        {0, 999, 0.0},
        {15, 0, 15.0},
        {25, -1, 2.5},
        {5, -324, 4.9406564584124654E-324},
        {1, 22, 1E22},
        {1, 23, 1E23},  // not exact: the first power of ten a double lacks
        {9007199254740992, 0, 9007199254740992.0},
        // 2^53 + 1 and 2^53 + 3 lie halfway: to the even neighbour.
        {9007199254740993, 0, 9007199254740992.0},
        {9007199254740995, 0, 9007199254740996.0},
        {123456789012345678, 0, 123456789012345678.0},
        {123456789012345678, -40, 1.23456789012345678E-23},
        {123456789012345678, 200, 1.23456789012345678E217},
        {18446744073709551615u, 0, 18446744073709551615.0},
        {18446744073709551615u, -343, 0.0},  // below half the smallest subnormal
        // The largest double, and past the midpoint to 2^1024.
        {17976931348623157, 292, DBL_MAX},
        {17976931348623158, 292, DBL_MAX},
        {17976931348623159, 292, infinity},
        {1, 308, 1E308},
        {1, 309, infinity},
        {1, 1000000, infinity},
        // The smallest normal, the largest subnormal, the smallest subnormal,
        // just above and just below half of it.
        {22250738585072014, -324, DBL_MIN},
        {22250738585072011, -324, 2.2250738585072011E-308},
        {49406564584124654, -340, 4.9406564584124654E-324},
        {24703282292062328, -340, 4.9406564584124654E-324},
        {24703282292062327, -340, 0.0},
        {1, -400, 0.0},
        {1, -1000000, 0.0},
    };
    for (const LiteralCase& c : cases) {
        EXPECT_EQ(console::nearestDouble(c.digits, c.exponent), c.expected)
            << c.digits << "E" << c.exponent;
    }
}

// A natural number in base 10^9, least significant limb first.
class Decimal {
public:
    explicit Decimal(std::uint64_t value) {
        while (value != 0) {
            limbs_[size_++] = static_cast<std::uint32_t>(value % base);
            value /= base;
        }
    }

    void multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (int i = 0; i < size_; ++i) {
            const std::uint64_t t = std::uint64_t{limbs_[at(i)]} * factor + carry;
            limbs_[at(i)] = static_cast<std::uint32_t>(t % base);
            carry = t / base;
        }
        while (carry != 0) {
            limbs_[at(size_++)] = static_cast<std::uint32_t>(carry % base);
            carry /= base;
        }
    }
    void timesPowerOfTwo(int n) {
        for (; n > 0; n -= 29) {
            multiply(std::uint32_t{1} << std::min(n, 29));
        }
    }
    void timesPowerOfFive(int n) {
        for (; n > 0; n -= 13) {
            std::uint32_t p = 1;
            for (int i = 0; i < std::min(n, 13); ++i) {
                p *= 5;
            }
            multiply(p);
        }
    }
    void timesPowerOfTen(int n) {
        timesPowerOfTwo(n);
        timesPowerOfFive(n);
    }

    friend int compare(const Decimal& a, const Decimal& b) {
        if (a.size_ != b.size_) {
            return a.size_ < b.size_ ? -1 : 1;
        }
        for (int i = a.size_ - 1; i >= 0; --i) {
            if (a.limbs_[at(i)] != b.limbs_[at(i)]) {
                return a.limbs_[at(i)] < b.limbs_[at(i)] ? -1 : 1;
            }
        }
        return 0;
    }

    std::string digits() const {
        std::string text = std::to_string(size_ == 0 ? 0 : limbs_[at(size_ - 1)]);
        for (int i = size_ - 2; i >= 0; --i) {
            const std::string limb = std::to_string(limbs_[at(i)]);
            text += std::string(9 - limb.size(), '0') + limb;
        }
        return text;
    }

private:
    static constexpr std::uint64_t base = 1'000'000'000;
    static std::size_t at(int i) { return static_cast<std::size_t>(i); }
    std::array<std::uint32_t, 96> limbs_{};
    int size_ = 0;
};

// digits * 10^exponent against odd * 2^binaryExponent: -1, 0 or 1.
int compareDecimalWithBinary(std::uint64_t digits, int exponent, std::uint64_t odd,
                             int binaryExponent) {
    Decimal left(digits);
    Decimal right(odd);
    if (exponent >= 0) {
        left.timesPowerOfTen(exponent);
    } else {
        right.timesPowerOfTen(-exponent);
    }
    if (binaryExponent >= 0) {
        right.timesPowerOfTwo(binaryExponent);
    } else {
        left.timesPowerOfTwo(-binaryExponent);
    }
    return compare(left, right);
}

// A positive finite double as significand * 2^exponent (significand below
// 2^53).
struct Binary {
    std::uint64_t significand;
    int exponent;
};

Binary binaryOf(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int field = static_cast<int>(bits >> 52);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (field == 0) {
        return {fraction, -1074};
    }
    return {fraction | (std::uint64_t{1} << 52), field - 1075};
}

// Why result is not the nearest double to digits * 10^exponent, or empty.
std::string whyNotNearest(std::uint64_t digits, int exponent, double result) {
    if (digits == 0) {
        return result == 0.0 && !std::signbit(result) ? "" : "zero must give +0";
    }
    if (std::isnan(result) || result < 0.0) {
        return "not a positive number";
    }
    // The midpoint between the largest double and 2^1024, and between 0
    // and the smallest subnormal.
    const Binary largest = binaryOf(DBL_MAX);
    const int aboveLargest = compareDecimalWithBinary(digits, exponent, 2 * largest.significand + 1,
                                                      largest.exponent - 1);
    const int aboveHalfSmallest = compareDecimalWithBinary(digits, exponent, 1, -1075);
    if (std::isinf(result)) {
        return aboveLargest >= 0 ? "" : "infinity for a value below the overflow midpoint";
    }
    if (result == 0.0) {
        return aboveHalfSmallest <= 0 ? "" : "zero for a value above half the smallest subnormal";
    }
    const Binary b = binaryOf(result);
    // The midpoints below and above, as odd * 2^(exponent - 1); below a
    // power of two the neighbour is only half as far.
    const bool powerOfTwoBelow = b.significand == (std::uint64_t{1} << 52) && b.exponent > -1074;
    const int below =
        powerOfTwoBelow
            ? compareDecimalWithBinary(digits, exponent, 4 * b.significand - 1, b.exponent - 2)
            : compareDecimalWithBinary(digits, exponent, 2 * b.significand - 1, b.exponent - 1);
    const int above =
        compareDecimalWithBinary(digits, exponent, 2 * b.significand + 1, b.exponent - 1);
    const bool even = (b.significand & 1) == 0;
    if (below < 0 || (below == 0 && !even)) {
        return "the value lies below the result's lower midpoint";
    }
    if (above > 0 || (above == 0 && !even)) {
        return "the value lies above the result's upper midpoint";
    }
    return "";
}

class Checker {
public:
    void check(std::uint64_t digits, int exponent) {
        ++checked_;
        const double result = console::nearestDouble(digits, exponent);
        std::string why = whyNotNearest(digits, exponent, result);
#if defined(__cpp_lib_to_chars)
        if (why.empty()) {
            const std::string text = std::to_string(digits) + "e" + std::to_string(exponent);
            double library = 0.0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), library);
            (void)end;
            const bool outOfRange = ec == std::errc::result_out_of_range;
            if (outOfRange ? (result != 0.0 && !std::isinf(result)) : library != result) {
                why = "from_chars disagrees";
            }
        }
#endif
        if (!why.empty() && ++failures_ <= 10) {
            ADD_FAILURE() << digits << "E" << exponent << " gave " << result << ": " << why;
        }
    }
    ~Checker() {
        EXPECT_EQ(failures_, 0) << "of " << checked_ << " values";
    }

private:
    long checked_ = 0;
    long failures_ = 0;
};

TEST(NearestDouble, RandomDigitsOverTheWholeRangeRoundToNearest) {
    Checker checker;
    std::mt19937_64 random(20250101);
    std::uniform_int_distribution<int> length(1, 18);
    std::uniform_int_distribution<int> exponent(-345, 310);
    for (int i = 0; i < 60'000; ++i) {
        std::uint64_t limit = 1;
        for (int n = length(random); n > 0; --n) {
            limit *= 10;
        }
        checker.check(random() % limit, exponent(random));
    }
}

TEST(NearestDouble, DecimalsNextToMidpointsRoundToNearest) {
    Checker checker;
    std::mt19937_64 random(20250102);
    for (int i = 0; i < 30'000; ++i) {
        // A random positive finite double; its upper midpoint exactly, as
        // decimal digits and a power of ten.
        double value = 0.0;
        do {
            const std::uint64_t bits = random() >> 1;
            std::memcpy(&value, &bits, sizeof value);
        } while (!std::isfinite(value) || value == 0.0);
        const Binary b = binaryOf(value);
        Decimal midpoint(2 * b.significand + 1);
        int power = 0;
        if (b.exponent - 1 >= 0) {
            midpoint.timesPowerOfTwo(b.exponent - 1);
        } else {
            midpoint.timesPowerOfFive(1 - b.exponent);
            power = b.exponent - 1;
        }
        const std::string digits = midpoint.digits();
        const std::size_t kept = std::min<std::size_t>(digits.size(), 18);
        const std::uint64_t truncated = std::stoull(digits.substr(0, kept));
        power += static_cast<int>(digits.size() - kept);
        // Just below (or on) the midpoint, and just above it.
        checker.check(truncated, power);
        checker.check(truncated + 1, power);
    }
}

}  // namespace
