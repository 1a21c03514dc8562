// Decimal to double, exactly, on one of two roads:
// - Digits that fit a double's 53 bits, with a power of ten up to 10^22
//   (which a double also holds exactly): one multiplication or division,
//   which the hardware rounds correctly. Picture files hold nothing else.
// - Everything else: big-integer arithmetic on digits * 5^exponent, the
//   power of two in 10^exponent only moving the binary point. That gives
//   the value's 64 leading bits and whether anything lies below them, and
//   rounding those to the 53 bits of a double (fewer for a subnormal) is
//   then exact. The arithmetic is simple and a few microseconds slow, which
//   nobody meets outside of test files.
#include "console/numbers/nearest_double.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace console {
namespace {

__extension__ typedef unsigned __int128 Wide;

// A natural number in 32-bit limbs, least significant first. 40 limbs hold
// 2^64 * 5^343, about the largest number the conversion meets, with room.
class BigNatural {
public:
    explicit BigNatural(std::uint64_t value) {
        limbs_[0] = static_cast<std::uint32_t>(value);
        limbs_[1] = static_cast<std::uint32_t>(value >> 32);
        size_ = 2;
        trim();
    }

    bool isZero() const { return size_ == 0; }

    int bitLength() const {
        return size_ == 0 ? 0 : (size_ - 1) * 32 + static_cast<int>(std::bit_width(limbs_[top()]));
    }

    void multiply(std::uint64_t factor) {
        Wide carry = 0;
        for (int i = 0; i < size_; ++i) {
            const Wide product = Wide{limbs_[at(i)]} * factor + carry;
            limbs_[at(i)] = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        for (; carry != 0; carry >>= 32) {
            limbs_[at(size_++)] = static_cast<std::uint32_t>(carry);
        }
    }

    void multiplyByFivePower(int power) {
        constexpr std::uint32_t fiveToThe13 = 1'220'703'125;  // the most that fits a limb
        for (; power >= 13; power -= 13) {
            multiply(fiveToThe13);
        }
        std::uint32_t rest = 1;
        for (; power > 0; --power) {
            rest *= 5;
        }
        multiply(rest);
    }

    void shiftLeft(int bits) {
        if (size_ == 0) {
            return;
        }
        const int words = bits / 32;
        const int shift = bits % 32;
        Limbs shifted{};
        for (int i = 0; i < size_; ++i) {
            const std::uint64_t wide = std::uint64_t{limbs_[at(i)]} << shift;
            shifted[at(i + words)] |= static_cast<std::uint32_t>(wide);
            shifted[at(i + words + 1)] |= static_cast<std::uint32_t>(wide >> 32);
        }
        limbs_ = shifted;
        size_ += words + 1;
        trim();
    }

    // floor(this / 2^bits), which must fit 128 bits.
    Wide shiftedRight(int bits) const {
        const int word = bits / 32;
        const int shift = bits % 32;
        Wide result = 0;
        for (int i = word + 3; i >= word; --i) {
            result = (result << 32) | limb(i);
        }
        if (shift == 0) {
            return result;
        }
        return (result >> shift) | (Wide{limb(word + 4)} << (128 - shift));
    }

    // this -= other, for other <= this.
    void subtract(const BigNatural& other) {
        std::uint64_t borrow = 0;
        for (int i = 0; i < size_; ++i) {
            const std::uint64_t taken =
                std::uint64_t{i < other.size_ ? other.limbs_[at(i)] : 0} + borrow;
            const std::uint64_t limb = limbs_[at(i)];
            borrow = limb < taken ? 1 : 0;
            limbs_[at(i)] = static_cast<std::uint32_t>(limb - taken);
        }
        trim();
    }

    friend bool operator>=(const BigNatural& a, const BigNatural& b) {
        if (a.size_ != b.size_) {
            return a.size_ > b.size_;
        }
        for (int i = a.size_ - 1; i >= 0; --i) {
            if (a.limbs_[at(i)] != b.limbs_[at(i)]) {
                return a.limbs_[at(i)] > b.limbs_[at(i)];
            }
        }
        return true;
    }

    // The 64 bits from the leading one down (all of it when shorter), and
    // whether any bit below those is set.
    std::uint64_t leading64(bool& belowSet) const {
        const int length = bitLength();
        belowSet = false;
        if (length <= 64) {
            return limb(0) | (limb(1) << 32);
        }
        const int low = length - 64;
        const int word = low / 32;
        const int shift = low % 32;
        for (int i = 0; i < word; ++i) {
            belowSet = belowSet || limbs_[at(i)] != 0;
        }
        const std::uint64_t lowPart = limb(word) | (limb(word + 1) << 32);
        if (shift == 0) {
            return lowPart;
        }
        belowSet = belowSet || (limb(word) & ((std::uint64_t{1} << shift) - 1)) != 0;
        return (lowPart >> shift) | (limb(word + 2) << (64 - shift));
    }

private:
    static constexpr int capacity = 40;
    using Limbs = std::array<std::uint32_t, capacity>;

    static std::size_t at(int i) { return static_cast<std::size_t>(i); }
    std::size_t top() const { return at(size_ - 1); }
    std::uint64_t limb(int i) const { return i < size_ ? limbs_[at(i)] : 0; }
    void trim() {
        while (size_ > 0 && limbs_[top()] == 0) {
            --size_;
        }
    }

    Limbs limbs_{};
    int size_ = 0;
};

// floor(numerator / divisor), for a quotient below 2^64; the remainder is
// left in numerator. A divisor of 64 bits or fewer divides in 128-bit
// arithmetic. A longer one gives, from its 64 leading bits plus one and
// the numerator's bits above the same place, a first quotient that is never
// above the true one and at most three below it; the exact remainder then
// says how many to add.
std::uint64_t divide(BigNatural& numerator, const BigNatural& divisor) {
    if (divisor.bitLength() <= 64) {
        const Wide n = numerator.shiftedRight(0);
        const Wide d = divisor.shiftedRight(0);
        numerator = BigNatural(static_cast<std::uint64_t>(n % d));
        return static_cast<std::uint64_t>(n / d);
    }
    const int low = divisor.bitLength() - 64;
    auto quotient =
        static_cast<std::uint64_t>(numerator.shiftedRight(low) / (divisor.shiftedRight(low) + 1));
    BigNatural product = divisor;
    product.multiply(quotient);
    numerator.subtract(product);
    while (numerator >= divisor) {
        numerator.subtract(divisor);
        ++quotient;
    }
    return quotient;
}

// The nearest double to (leading + f) * 2^binaryExponent, where f is a
// fraction below 1 that is zero exactly when belowSet is false. Ties go to
// the even neighbour. The caller gives more leading bits than the double
// keeps, or an exact value.
double roundToDouble(std::uint64_t leading, bool belowSet, int binaryExponent) {
    constexpr int significandBits = 53;
    constexpr int lowestBit = -1074;  // the smallest subnormal is 2^-1074
    const int dropped = std::max(static_cast<int>(std::bit_width(leading)) - significandBits,
                                 lowestBit - binaryExponent);
    if (dropped <= 0) {
        return std::ldexp(static_cast<double>(leading), binaryExponent);
    }
    if (dropped > 64) {
        return 0.0;  // below half the smallest subnormal
    }
    const std::uint64_t kept = dropped == 64 ? 0 : leading >> dropped;
    const std::uint64_t rest =
        dropped == 64 ? leading : leading & ((std::uint64_t{1} << dropped) - 1);
    const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    const bool up = rest > half || (rest == half && (belowSet || (kept & 1) != 0));
    // At most 2^53, so exact; beyond the largest double ldexp gives infinity.
    return std::ldexp(static_cast<double>(kept + (up ? 1 : 0)), binaryExponent + dropped);
}

constexpr std::array<double, 23> makeExactPowersOfTen() {
    std::array<double, 23> powers{};
    double power = 1.0;
    for (double& entry : powers) {
        entry = power;
        power *= 10.0;
    }
    return powers;
}

// 10^0 to 10^22: 5^22 still fits 53 bits, so each is exact.
constexpr std::array<double, 23> exactPowersOfTen = makeExactPowersOfTen();

}  // namespace

double nearestDouble(std::uint64_t digits, std::int64_t exponent) noexcept {
    if (digits == 0) {
        return 0.0;
    }
    // digits is at least 1 and below 10^20: beyond these exponents the value
    // is above the largest double (about 1.8E308) or below half the
    // smallest subnormal (about 2.5E-324).
    if (exponent > 308) {
        return std::numeric_limits<double>::infinity();
    }
    if (exponent < -343) {
        return 0.0;
    }
    const int power = static_cast<int>(exponent);
    constexpr std::uint64_t exactInDouble = std::uint64_t{1} << 53;
    if (digits <= exactInDouble && power >= -22 && power <= 22) {
        const auto value = static_cast<double>(digits);
        return power >= 0 ? value * exactPowersOfTen[static_cast<std::size_t>(power)]
                          : value / exactPowersOfTen[static_cast<std::size_t>(-power)];
    }

    if (power >= 0) {
        BigNatural value(digits);
        value.multiplyByFivePower(power);
        bool belowSet = false;
        const std::uint64_t leading = value.leading64(belowSet);
        return roundToDouble(leading, belowSet, power + std::max(value.bitLength() - 64, 0));
    }
    // digits / 10^k = (digits * 2^shift / 5^k) * 2^(-shift - k), with shift
    // chosen so that the quotient has 63 or 64 bits.
    const int k = -power;
    BigNatural divisor(1);
    divisor.multiplyByFivePower(k);
    BigNatural numerator(digits);
    const int shift = divisor.bitLength() + 63 - static_cast<int>(std::bit_width(digits));
    numerator.shiftLeft(shift);
    const std::uint64_t quotient = divide(numerator, divisor);
    return roundToDouble(quotient, !numerator.isZero(), -shift - k);
}

}  // namespace console
