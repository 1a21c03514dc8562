// formatNumber against an oracle of its own: the float's complete decimal
// expansion from big-number arithmetic in base 10^9, and both roundings done
// on that digit string the way one would by hand. The product gets its
// digits from 64- and 128-bit integer arithmetic instead, so the two share
// nothing but the rules.
//
// The values: a stride through every bit pattern, random bit patterns, every
// 16-bit integer, and the neighbourhoods where the form switches or the
// rounding carries through nines. Each group is its own test so that they
// can run side by side.
#include "console/numbers/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

namespace {

// The bits of a float and back (std::bit_cast is not in every standard
// library the tests are built with).
std::uint32_t bitsOf(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float floatOf(std::uint32_t bits) {
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A natural number in base 10^9, least significant limb first. 2^24 * 5^149,
// the largest the oracle needs, has 112 digits.
class BigNumber {
public:
    explicit BigNumber(std::uint32_t value) {
        limbs_[0] = value % kBase;
        limbs_[1] = value / kBase;
        count_ = limbs_[1] != 0 ? 2 : 1;
    }

    void multiply(std::uint64_t factor) {
        std::uint64_t carry = 0;
        for (int i = 0; i < count_; ++i) {
            const std::uint64_t t = limbs_[static_cast<std::size_t>(i)] * factor + carry;
            limbs_[static_cast<std::size_t>(i)] = t % kBase;
            carry = t / kBase;
        }
        while (carry != 0) {
            limbs_[static_cast<std::size_t>(count_++)] = carry % kBase;
            carry /= kBase;
        }
    }

    // The decimal digits, most significant first; returns how many.
    int writeDigits(char* out) const {
        int length = 0;
        auto put = [&](std::uint64_t limb, bool padded) {
            char chunk[9];
            int n = 0;
            do {
                chunk[n++] = static_cast<char>('0' + limb % 10);
                limb /= 10;
            } while (limb != 0 || (padded && n < 9));
            while (n > 0) {
                out[length++] = chunk[--n];
            }
        };
        put(limbs_[static_cast<std::size_t>(count_ - 1)], false);
        for (int i = count_ - 2; i >= 0; --i) {
            put(limbs_[static_cast<std::size_t>(i)], true);
        }
        return length;
    }

private:
    static constexpr std::uint64_t kBase = 1'000'000'000;
    std::array<std::uint64_t, 16> limbs_{};
    int count_ = 0;
};

// The magnitude as 0.d1 d2 ... dn times 10^point, d1 not 0.
struct DigitString {
    std::array<char, 160> digits{};
    int count = 0;
    int point = 0;
};

void stripTrailingZeros(DigitString& d) {
    while (d.count > 1 && d.digits[static_cast<std::size_t>(d.count - 1)] == '0') {
        --d.count;
    }
}

DigitString exactDigits(float magnitude) {
    const auto bits = bitsOf(magnitude);
    const std::uint32_t field = (bits >> 23) & 0xFF;
    std::uint32_t significand = bits & 0x7FFFFF;
    int exponent = -149;
    if (field != 0) {
        significand |= 0x800000;
        exponent = static_cast<int>(field) - 150;
    }
    BigNumber n(significand);
    DigitString d;
    if (exponent >= 0) {
        for (int left = exponent; left > 0; left -= 29) {
            n.multiply(std::uint64_t{1} << std::min(left, 29));
        }
        d.count = n.writeDigits(d.digits.data());
        d.point = d.count;
    } else {
        // significand / 2^s = significand * 5^s / 10^s
        const int s = -exponent;
        for (int left = s; left > 0; left -= 13) {
            std::uint64_t power = 1;
            for (int i = 0; i < std::min(left, 13); ++i) {
                power *= 5;
            }
            n.multiply(power);
        }
        d.count = n.writeDigits(d.digits.data());
        d.point = d.count - s;
    }
    stripTrailingZeros(d);
    return d;
}

// Keeps `keep` digits; the next one alone decides whether to add one.
void roundHalfUp(DigitString& d, int keep) {
    if (d.count <= keep) {
        return;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.count = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
            d.digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.digits[0] = '1';
            d.count = 1;
            ++d.point;
        } else {
            ++d.digits[static_cast<std::size_t>(i)];
        }
    }
    stripTrailingZeros(d);
}

std::string oracleText(float value) {
    if (value == 0) {
        return " 0";
    }
    std::string text(1, value < 0 ? '-' : ' ');
    DigitString d = exactDigits(std::fabs(value));
    roundHalfUp(d, 16);
    roundHalfUp(d, 7);
    const int n = d.count;
    const int p = d.point;
    const int e = p - n;
    const std::string_view digits(d.digits.data(), static_cast<std::size_t>(n));
    if (e >= -7 && p <= 7) {
        if (p >= n) {
            text += digits;
            text.append(static_cast<std::size_t>(p - n), '0');
        } else if (p > 0) {
            text += digits.substr(0, static_cast<std::size_t>(p));
            text += '.';
            text += digits.substr(static_cast<std::size_t>(p));
        } else {
            text += '.';
            text.append(static_cast<std::size_t>(-p), '0');
            text += digits;
        }
        return text;
    }
    text += digits[0];
    if (n > 1) {
        text += '.';
        text += digits.substr(1);
    }
    text += 'E';
    text += p - 1 >= 0 ? '+' : '-';
    const int shown = std::abs(p - 1);
    if (shown < 10) {
        text += '0';
    }
    text += std::to_string(shown);
    return text;
}

// Compares one value; reports the first few differences of a run.
class Comparison {
public:
    void check(float value) {
        if (!std::isfinite(value)) {
            return;
        }
        ++checked_;
        const console::NumberText text = console::formatNumber(value);
        const std::string expected = oracleText(value);
        if (text.view() != expected || text.length > 13) {
            if (++mismatches_ <= 10) {
                ADD_FAILURE() << "bits 0x" << std::hex << bitsOf(value) << std::dec << " (" << value
                              << "): got \"" << text.view() << "\", oracle \"" << expected << "\"";
            }
        }
    }
    // Every float within `reach` steps of the float nearest `centre`.
    void around(float centre, int reach) {
        const auto bits = static_cast<std::int64_t>(bitsOf(centre));
        for (std::int64_t b = bits - reach; b <= bits + reach; ++b) {
            if (b >= 0 && b <= 0xFFFFFFFF) {
                check(floatOf(static_cast<std::uint32_t>(b)));
            }
        }
    }
    ~Comparison() { EXPECT_EQ(mismatches_, 0) << "of " << checked_ << " values"; }

private:
    long long checked_ = 0;
    long long mismatches_ = 0;
};

TEST(NumberOracle, OracleReadsTheWorkedExamples) {
    EXPECT_EQ(oracleText(0.01f), " .01");
    EXPECT_EQ(oracleText(12345678.0f), " 1.234568E+07");
    EXPECT_EQ(oracleText(1.5E-7f), " 1.5E-07");
    EXPECT_EQ(oracleText(-0.5f), "-.5");
    EXPECT_EQ(oracleText(1E-7f), " .0000001");
    EXPECT_EQ(oracleText(3.4E38f), " 3.4E+38");
}

// Four quarters of the bit patterns, stride 429: about 10 million values in all.
constexpr std::uint32_t kStride = 429;

void strideThroughQuarter(std::uint32_t quarter) {
    Comparison compare;
    const std::uint64_t first = std::uint64_t{quarter} << 30;
    const std::uint64_t last = first + (std::uint64_t{1} << 30);
    // Start off a round number so that different quarters see different
    // low bits.
    for (std::uint64_t bits = first + quarter * 97; bits < last; bits += kStride) {
        compare.check(floatOf(static_cast<std::uint32_t>(bits)));
    }
}

TEST(NumberOracle, StrideThroughSmallPositives) {
    strideThroughQuarter(0);
}
TEST(NumberOracle, StrideThroughLargePositives) {
    strideThroughQuarter(1);
}
TEST(NumberOracle, StrideThroughSmallNegatives) {
    strideThroughQuarter(2);
}
TEST(NumberOracle, StrideThroughLargeNegatives) {
    strideThroughQuarter(3);
}

TEST(NumberOracle, RandomBitPatterns) {
    Comparison compare;
    std::mt19937 random(20240617);
    for (int i = 0; i < 2'000'000; ++i) {
        compare.check(floatOf(static_cast<std::uint32_t>(random())));
    }
}

TEST(NumberOracle, EveryInt16AsIntegerAndAsFloat) {
    Comparison compare;
    for (int v = -32768; v <= 32767; ++v) {
        const auto asFloat = static_cast<float>(v);
        compare.check(asFloat);
        ASSERT_EQ(console::formatNumber(static_cast<std::int16_t>(v)).view(),
                  console::formatNumber(asFloat).view())
            << v;
    }
}

TEST(NumberOracle, WhereTheFormSwitches) {
    Comparison compare;
    for (float centre : {1E-7f, 1E-8f, 9.9999995E-8f, 9999999.0f, 1E7f, 9999999.5f}) {
        compare.around(centre, 20'000);
        compare.around(-centre, 200);
    }
}

TEST(NumberOracle, WhereRoundingCarriesThroughNines) {
    Comparison compare;
    // Just below each power of ten the seven digits are all nines and the
    // eighth decides; the same at 1, 2, 5 times a power for the 16-digit
    // rounding of the long expansions of tiny and huge values.
    for (int k = -45; k <= 38; ++k) {
        const double power = std::pow(10.0, k);
        for (double m : {1.0, 0.99999995, 0.999999995, 2.0, 5.0}) {
            const auto centre = static_cast<float>(m * power);
            if (std::isfinite(centre) && centre > 0) {
                compare.around(centre, 2'000);
            }
        }
    }
    // The only positive floats whose 9th to 16th digits are all nines, where
    // the 16-digit rounding can carry into the 8th. (None of them has a 4
    // there, so no float rounds differently through 16 digits than straight
    // to 7; these are as close as floats come.)
    for (std::uint32_t bits : {0x034007F9u, 0x372FC14Fu, 0x37AFC14Fu, 0x62CDE861u}) {
        compare.around(floatOf(bits), 50);
        compare.around(-floatOf(bits), 50);
    }
}

}  // namespace
