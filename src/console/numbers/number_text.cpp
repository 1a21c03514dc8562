// Number text: turns a cell value, a cursor position or a colour into the
// text the user sees and the picture file holds.
//
// A float's text comes from its exact value, widened to double, in two
// roundings: first to 16 significant digits (half up at the 17th), then to 7
// (half up on the 8th digit alone). The second rounding looks only at the
// 16-digit string, so a value of 0.12345674999999999996 would become
// .1234568 although its nearest 7-digit neighbour is .1234567. That double
// rounding is how the program writes numbers, so it is kept even though no
// float happens to lie so close to a tie (every float's expansion was
// searched): the 16-digit step is part of the rule.
//
// The exact value is reached with integer arithmetic on the float's
// significand: 17 or 18 leading digits of it, truncated, are enough to round
// to 16 digits exactly, and they come from one multiply by a power of five
// and a shift (values below 2^24 that are not whole) or one division (large
// whole values). No heap, no printf.
//
// A value that is not finite, which the editor never holds, is written as
// " INF", "-INF" or " NAN": words, not digits that would pass for a value.
#include "console/numbers/number_text.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace console {
namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t powerOfTen(int n) {
    std::uint64_t p = 1;
    for (int i = 0; i < n; ++i) {
        p *= 10;
    }
    return p;
}

// A power of five in three 64-bit limbs, least significant first.
using Limbs = std::array<std::uint64_t, 3>;

// 5^61 needs 142 bits; that is the largest power the smallest subnormal
// asks for.
constexpr int kMaxFivePower = 61;

constexpr std::array<Limbs, kMaxFivePower + 1> makeFivePowers() {
    std::array<Limbs, kMaxFivePower + 1> table{};
    Limbs p{1, 0, 0};
    for (int j = 0; j <= kMaxFivePower; ++j) {
        table[static_cast<std::size_t>(j)] = p;
        Wide carry = 0;
        for (auto& limb : p) {
            const Wide product = static_cast<Wide>(limb) * 5 + carry;
            limb = static_cast<std::uint64_t>(product);
            carry = product >> 64;
        }
    }
    return table;
}

constexpr std::array<Limbs, kMaxFivePower + 1> kFivePowers = makeFivePowers();
static_assert(kFivePowers[27][0] == 7450580596923828125ULL);
static_assert(kFivePowers[28][1] == 2 && kFivePowers[28][0] == 359414837200037393ULL);

// floor(significand * 5^j * 2^shift) for a significand below 2^24; the
// caller picks j and shift so that the result has at most 18 digits.
std::uint64_t scaleByFivePower(std::uint32_t significand, int j, int shift) {
    const Limbs& p = kFivePowers[static_cast<std::size_t>(j)];
    std::array<std::uint64_t, 4> n{};
    Wide carry = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const Wide product = static_cast<Wide>(p[i]) * significand + carry;
        n[i] = static_cast<std::uint64_t>(product);
        carry = product >> 64;
    }
    n[3] = static_cast<std::uint64_t>(carry);
    if (shift >= 0) {
        return n[0] << shift;
    }
    const int down = -shift;
    const auto word = static_cast<std::size_t>(down / 64);
    const int bit = down % 64;
    if (bit == 0) {
        return n[word];
    }
    return (n[word] >> bit) | (n[word + 1] << (64 - bit));
}

// The magnitude as a digit string in an integer: value = digits * 10^exponent.
struct Decimal {
    std::uint64_t digits = 0;
    int exponent = 0;
};

// 17 or 18 leading digits of significand * 2^binaryExponent, truncated.
Decimal leadingDigits(std::uint32_t significand, int binaryExponent) {
    const int topBit = std::bit_width(significand) - 1 + binaryExponent;
    // floor(topBit * log10(2)), exact over the float range. The value's own
    // leading power of ten is this or one more, so scaling by 10^-k below
    // leaves 17 or 18 digits before the point.
    const int lowestPower = (topBit * 78913) >> 18;
    const int k = lowestPower - 16;
    Decimal d;
    d.exponent = k;
    if (binaryExponent >= 0) {
        const Wide whole = static_cast<Wide>(significand) << binaryExponent;
        if (k <= 0) {
            d.digits = static_cast<std::uint64_t>(whole) * powerOfTen(-k);
        } else {
            // whole / 10^k, taken as (whole / 2^k) / 5^k; below 2^128, k is
            // at most 22 and 5^k fits one limb.
            const std::uint64_t five = kFivePowers[static_cast<std::size_t>(k)][0];
            d.digits = static_cast<std::uint64_t>((whole >> k) / five);
        }
    } else {
        // significand * 2^binaryExponent * 10^-k = significand * 5^-k * 2^(binaryExponent - k)
        d.digits = scaleByFivePower(significand, -k, binaryExponent - k);
    }
    return d;
}

// Rounds to 16 digits half up at the 17th, then to 7 half up at the 8th, and
// strips trailing zeros.
Decimal roundToSeven(Decimal d) {
    constexpr std::uint64_t kSeventeenDigits = powerOfTen(16);
    constexpr std::uint64_t kEighteenDigits = powerOfTen(17);
    int dropped = 1;
    if (d.digits >= kEighteenDigits) {
        dropped = 2;
    }
    const std::uint64_t unit = dropped == 1 ? 10 : 100;
    std::uint64_t sixteen = d.digits / unit;
    if ((d.digits / (unit / 10)) % 10 >= 5) {
        ++sixteen;
    }
    d.exponent += dropped;
    if (sixteen == kSeventeenDigits) {
        sixteen /= 10;
        ++d.exponent;
    }
    std::uint64_t seven = sixteen / powerOfTen(9);
    if ((sixteen / powerOfTen(8)) % 10 >= 5) {
        ++seven;
    }
    d.exponent += 9;
    if (seven == powerOfTen(7)) {
        seven /= 10;
        ++d.exponent;
    }
    while (seven % 10 == 0) {
        seven /= 10;
        ++d.exponent;
    }
    d.digits = seven;
    return d;
}

class TextBuilder {
public:
    explicit TextBuilder(NumberText& text) : text_(text) {}
    void put(char c) { text_.chars[text_.length++] = c; }
    void putZeros(int count) {
        for (int i = 0; i < count; ++i) {
            put('0');
        }
    }

private:
    NumberText& text_;
};

NumberText nonFiniteText(float value) {
    NumberText text;
    TextBuilder out(text);
    if (std::isnan(value)) {
        out.put(' ');
        out.put('N');
        out.put('A');
        out.put('N');
    } else {
        out.put(value < 0 ? '-' : ' ');
        out.put('I');
        out.put('N');
        out.put('F');
    }
    return text;
}

}  // namespace

NumberText formatNumber(std::int16_t value) noexcept {
    NumberText text;
    TextBuilder out(text);
    out.put(value < 0 ? '-' : ' ');
    int magnitude = value < 0 ? -static_cast<int>(value) : value;
    std::array<char, 5> digits{};
    int count = 0;
    do {
        digits[static_cast<std::size_t>(count++)] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0) {
        out.put(digits[static_cast<std::size_t>(--count)]);
    }
    return text;
}

NumberText formatNumber(float value) noexcept {
    if (!std::isfinite(value)) {
        return nonFiniteText(value);
    }
    NumberText text;
    TextBuilder out(text);
    // Negative zero shows as zero: the blank sign.
    out.put(value < 0 ? '-' : ' ');
    if (value == 0) {
        out.put('0');
        return text;
    }

    // memcpy rather than std::bit_cast, which not every standard library
    // the program is built with has yet.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint32_t field = (bits >> 23) & 0xFF;
    std::uint32_t significand = bits & 0x7FFFFF;
    int binaryExponent = -149;
    if (field != 0) {
        significand |= 0x800000;
        binaryExponent = static_cast<int>(field) - 150;
    }
    const Decimal d = roundToSeven(leadingDigits(significand, binaryExponent));

    std::array<char, 7> digits{};
    int n = 0;
    for (std::uint64_t rest = d.digits; rest != 0; rest /= 10) {
        ++n;
    }
    {
        std::uint64_t rest = d.digits;
        for (int i = n - 1; i >= 0; --i) {
            digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        }
    }
    const int e = d.exponent;
    const int p = n + e;

    if (e >= -7 && p <= 7) {
        if (p >= n) {
            for (int i = 0; i < n; ++i) {
                out.put(digits[static_cast<std::size_t>(i)]);
            }
            out.putZeros(p - n);
        } else if (p > 0) {
            for (int i = 0; i < n; ++i) {
                if (i == p) {
                    out.put('.');
                }
                out.put(digits[static_cast<std::size_t>(i)]);
            }
        } else {
            // No "0" before the point: .5, .05
            out.put('.');
            out.putZeros(-p);
            for (int i = 0; i < n; ++i) {
                out.put(digits[static_cast<std::size_t>(i)]);
            }
        }
        return text;
    }

    out.put(digits[0]);
    if (n > 1) {
        out.put('.');
        for (int i = 1; i < n; ++i) {
            out.put(digits[static_cast<std::size_t>(i)]);
        }
    }
    out.put('E');
    int shown = p - 1;
    out.put(shown >= 0 ? '+' : '-');
    shown = shown < 0 ? -shown : shown;
    if (shown >= 100) {
        out.put(static_cast<char>('0' + shown / 100));
    }
    out.put(static_cast<char>('0' + shown / 10 % 10));
    out.put(static_cast<char>('0' + shown % 10));
    return text;
}

}  // namespace console
