// Reading a number back: the text of one picture-file item to its value.
//
// The scan is the program's own, lenient one: blanks, tabs, carriage returns
// and line feeds inside a decimal number join the digits around it, the
// number simply ends at the first character that does not fit, and whatever
// follows is ignored. The collected digits (at most 18) and their power of
// ten then go to nearestDouble, so the value is correctly rounded.
//
// Choices of our own:
// - "&H" and "&O" digits beyond 32 bits are run-time error 6, "Overflow",
//   rather than a silently truncated value. Blanks do not join these digits.
// - A zero result is always +0, also for "-0" and for a negative value too
//   small for a double: the text form has no negative zero.
// - A suffix counts only when it stands right after the last character of
//   the number; a blank between them ends the number first ("5 %" is 5).
#include "console/numbers/number_text.h"

#include "console/numbers/nearest_double.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace console {
namespace {

constexpr std::size_t kLookedAt = 255;
constexpr std::size_t kSignificantDigits = 18;
constexpr int kErrorOverflow = 6;
constexpr int kErrorTypeMismatch = 13;

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool joinsDigits(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// What the suffix after a number needs to know about it.
struct Shape {
    bool fits16 = false;
    bool fits32 = false;
};

ParsedNumber applySuffix(std::string_view text, std::size_t end, double value, Shape shape) {
    if (end < text.size()) {
        const char c = text[end];
        if ((c == '%' && !shape.fits16) || (c == '&' && !shape.fits32)) {
            return {0.0, kErrorTypeMismatch};
        }
        // "!" and "#" only name a precision; anything else is not ours.
    }
    return {value, 0};
}

ParsedNumber parseRadix(std::string_view text) {
    std::size_t pos = 1;
    unsigned radix = 8;
    if (pos < text.size() && upper(text[pos]) == 'H') {
        radix = 16;
        ++pos;
    } else if (pos < text.size() && upper(text[pos]) == 'O') {
        ++pos;
    }
    std::uint64_t magnitude = 0;
    bool tooLong = false;
    for (; pos < text.size(); ++pos) {
        const char c = upper(text[pos]);
        unsigned digit = 0;
        if (isDigit(c)) {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            break;
        }
        if (digit >= radix) {
            break;
        }
        magnitude = magnitude * radix + digit;
        if (magnitude > 0xFFFFFFFFULL) {
            tooLong = true;
            magnitude = 0;  // the value no longer matters; keep the arithmetic small
        }
    }
    if (tooLong) {
        return {0.0, kErrorOverflow};
    }
    // Up to 16 bits the digits are a 16-bit two's-complement number, beyond
    // that a 32-bit one: &HFFFF is -1, &H10000 is 65536, &HFFFFFFFF is -1.
    std::int64_t value = static_cast<std::int64_t>(magnitude);
    if (magnitude <= 0xFFFF) {
        if (value >= 0x8000) {
            value -= 0x10000;
        }
    } else if (value >= 0x80000000LL) {
        value -= 0x100000000LL;
    }
    Shape shape;
    shape.fits16 = value >= -32768 && value <= 32767;
    shape.fits32 = true;
    return applySuffix(text, pos, static_cast<double>(value), shape);
}

// A decimal number as its scan leaves it: the first significant digits, the
// power of ten that goes with them, and the facts the suffix asks about.
class DecimalScan {
public:
    explicit DecimalScan(std::string_view text) : text_(text) {}

    ParsedNumber run() {
        skipJoiners();
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
            negative_ = text_[pos_] == '-';
            take();
        }
        scanMantissa();
        if (pos_ < text_.size() && (upper(text_[pos_]) == 'E' || upper(text_[pos_]) == 'D')) {
            hasExponent_ = true;
            take();
            scanExponent();
        }
        ParsedNumber converted = convert();
        if (converted.error != 0) {
            return converted;
        }
        return applySuffix(text_, end_, converted.value, shape());
    }

private:
    // Consumes the character at pos_ as part of the number and skips the
    // blanks after it, which join it to whatever digit follows.
    void take() {
        ++pos_;
        end_ = pos_;
        skipJoiners();
    }

    void skipJoiners() {
        while (pos_ < text_.size() && joinsDigits(text_[pos_])) {
            ++pos_;
        }
    }

    void scanMantissa() {
        bool point = false;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (isDigit(c)) {
                addDigit(c, point);
            } else if (c == '.' && !point) {
                point = true;
                hasPoint_ = true;
            } else {
                break;
            }
            take();
        }
    }

    void addDigit(char c, bool afterPoint) {
        if (!afterPoint && wholePart_ <= kWholeCap) {
            wholePart_ = wholePart_ * 10 + static_cast<std::uint64_t>(c - '0');
        }
        if (count_ == 0 && c == '0') {
            // A leading zero only places the point.
            if (afterPoint) {
                --exponent_;
            }
            return;
        }
        if (count_ < kSignificantDigits) {
            digits_[count_++] = c;
            if (afterPoint) {
                --exponent_;
            }
        } else if (!afterPoint) {
            ++exponent_;
        }
    }

    void scanExponent() {
        bool negative = false;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
            negative = text_[pos_] == '-';
            take();
        }
        std::int64_t value = 0;
        while (pos_ < text_.size() && isDigit(text_[pos_])) {
            // Saturates far outside the double range; the digits still count
            // as part of the number.
            if (value < kExponentCap) {
                value = value * 10 + (text_[pos_] - '0');
            }
            take();
        }
        exponent_ += negative ? -value : value;
    }

    ParsedNumber convert() const {
        std::uint64_t digits = 0;
        for (std::size_t i = 0; i < count_; ++i) {
            digits = digits * 10 + static_cast<std::uint64_t>(digits_[i] - '0');
        }
        const double value = nearestDouble(digits, exponent_);
        if (!std::isfinite(value)) {
            return {0.0, kErrorOverflow};
        }
        if (value == 0.0) {
            return {0.0, 0};
        }
        return {negative_ ? -value : value, 0};
    }

    Shape shape() const {
        Shape s;
        const bool whole = !hasPoint_ && !hasExponent_;
        const std::uint64_t limit16 = negative_ ? 32768 : 32767;
        const std::uint64_t limit32 = negative_ ? 0x80000000ULL : 0x7FFFFFFFULL;
        s.fits16 = whole && wholePart_ <= limit16;
        s.fits32 = whole && wholePart_ <= limit32;
        return s;
    }

    // Well beyond any 32-bit limit, small enough never to overflow.
    static constexpr std::uint64_t kWholeCap = 1ULL << 40;
    static constexpr std::int64_t kExponentCap = 1'000'000;

    std::string_view text_;
    std::size_t pos_ = 0;
    // Just after the last character that belongs to the number.
    std::size_t end_ = 0;
    bool negative_ = false;
    bool hasPoint_ = false;
    bool hasExponent_ = false;
    std::array<char, kSignificantDigits> digits_{};
    std::size_t count_ = 0;
    std::int64_t exponent_ = 0;
    std::uint64_t wholePart_ = 0;
};

}  // namespace

ParsedNumber parseNumber(std::string_view item) noexcept {
    std::size_t start = 0;
    while (start < item.size() &&
           (item[start] == ' ' || item[start] == '\t' || item[start] == '\n')) {
        ++start;
    }
    const std::string_view text = item.substr(start, kLookedAt);
    if (!text.empty() && text[0] == '&') {
        return parseRadix(text);
    }
    return DecimalScan(text).run();
}

}  // namespace console
