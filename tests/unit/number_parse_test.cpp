// Reading an item's text back as a number: the decimal and "&" forms, the
// suffixes, the 18-digit and 255-character limits, and the two errors.
#include "console/numbers/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

constexpr int kOk = 0;
constexpr int kOverflow = 6;
constexpr int kTypeMismatch = 13;

struct ParseCase {
    std::string_view item;
    double value;
    int error;
};

TEST(NumberParse, ItemsGiveTheirValueOrError) {
    const ParseCase cases[] = {
        // Nothing that makes a number
        {""sv, 0.0, kOk},
        {"\n"sv, 0.0, kOk},
        {"abc"sv, 0.0, kOk},
        {"-"sv, 0.0, kOk},
        {"."sv, 0.0, kOk},
        {"E5"sv, 0.0, kOk},
        {"-0"sv, 0.0, kOk},
        // Plain decimals, and where they end
        {"12abc"sv, 12.0, kOk},
        {"15"sv, 15.0, kOk},
        {"+7"sv, 7.0, kOk},
        {"-7"sv, -7.0, kOk},
        {".5"sv, 0.5, kOk},
        {"5."sv, 5.0, kOk},
        {"1.5"sv, 1.5, kOk},
        {"1.5.3"sv, 1.5, kOk},
        {"1+5"sv, 1.0, kOk},
        {"1-5"sv, 1.0, kOk},
        {"1,5"sv, 1.0, kOk},
        // Leading blanks, tabs and line feeds are skipped
        {" \t\n 7"sv, 7.0, kOk},
        // Blanks, tabs, carriage returns and line feeds join digits
        {"1\t2"sv, 12.0, kOk},
        {"1 2"sv, 12.0, kOk},
        {"1\r2"sv, 12.0, kOk},
        {"1\n2"sv, 12.0, kOk},
        {"- 1 . 5"sv, -1.5, kOk},
        {"1 E 2"sv, 100.0, kOk},
        // Exponents
        {"1E"sv, 1.0, kOk},
        {"1E+"sv, 1.0, kOk},
        {"1e5"sv, 100000.0, kOk},
        {"2.5E+3"sv, 2500.0, kOk},
        {"1.E3"sv, 1000.0, kOk},
        {"1E-3"sv, 0.001, kOk},
        {"1D3"sv, 1000.0, kOk},
        {"1d-3"sv, 0.001, kOk},
        {"1E2E3"sv, 100.0, kOk},
        {"1E+-5"sv, 1.0, kOk},
        {"1E00000000000000000000000000000000000000000000000000000000005"sv, 100000.0, kOk},
        {"0E999999999999999999999"sv, 0.0, kOk},
        // Beyond the double range, or below it
        {"1E400"sv, 0.0, kOverflow},
        {"-1E400"sv, 0.0, kOverflow},
        {"1E99999999999999999999"sv, 0.0, kOverflow},
        {"1E-400"sv, 0.0, kOk},
        {"-1E-400"sv, 0.0, kOk},
        {"1E-99999999999999999999"sv, 0.0, kOk},
        {"1E-50"sv, 1E-50, kOk},
        {"1.7976931348623157E308"sv, DBL_MAX, kOk},
        {"1.79769313486231581E308"sv, 0.0, kOverflow},
        // Only the first 18 significant digits count...
        {"0000000000000000000001"sv, 1.0, kOk},
        {"1234567890123456789"sv, 1234567890123456780.0, kOk},
        {"1000000000000000000009"sv, 1E21, kOk},
        {"0.0000000000000000000001234567890123456789"sv, 1.23456789012345678E-22, kOk},
        // ...so the 19th cannot lift a tie between two doubles (2^53 and
        // 2^53 + 2), nor this value over the largest double.
        {"9007199254740993.0001"sv, 9007199254740992.0, kOk},
        {"1.797693134862315808E308"sv, DBL_MAX, kOk},
        // "&H", "&O" and "&": 16-bit, then 32-bit two's complement
        {"&HFF"sv, 255.0, kOk},
        {"&hff"sv, 255.0, kOk},
        {"&HFFFF"sv, -1.0, kOk},
        {"&H8000"sv, -32768.0, kOk},
        {"&H7FFF"sv, 32767.0, kOk},
        {"&H10000"sv, 65536.0, kOk},
        {"&HFFFFFFFF"sv, -1.0, kOk},
        {"&H80000000"sv, -2147483648.0, kOk},
        {"&H0000000000FF"sv, 255.0, kOk},
        {"&17"sv, 15.0, kOk},
        {"&O17"sv, 15.0, kOk},
        {"&o17"sv, 15.0, kOk},
        {"&18"sv, 1.0, kOk},
        {"&HFG"sv, 15.0, kOk},
        {"&H"sv, 0.0, kOk},
        {"&"sv, 0.0, kOk},
        {"&H 1"sv, 0.0, kOk},
        // More than 32 bits of digits: our choice is Overflow
        {"&H100000000"sv, 0.0, kOverflow},
        {"&O40000000000"sv, 0.0, kOverflow},
        // Suffixes "!" and "#" change nothing
        {"5!"sv, 5.0, kOk},
        {"5.5#"sv, 5.5, kOk},
        {"1E3!"sv, 1000.0, kOk},
        // "%": a whole number from -32768 to 32767
        {"5%"sv, 5.0, kOk},
        {"-32768%"sv, -32768.0, kOk},
        {"32767%"sv, 32767.0, kOk},
        {"32768%"sv, 0.0, kTypeMismatch},
        {"-32769%"sv, 0.0, kTypeMismatch},
        {"5.5%"sv, 0.0, kTypeMismatch},
        {"5.%"sv, 0.0, kTypeMismatch},
        {"1E2%"sv, 0.0, kTypeMismatch},
        {"99999999999999999999999%"sv, 0.0, kTypeMismatch},
        {"%"sv, 0.0, kOk},
        {"&HFFFF%"sv, -1.0, kOk},
        {"&H10000%"sv, 0.0, kTypeMismatch},
        // "&": a whole number of 32 bits
        {"70000&"sv, 70000.0, kOk},
        {"2147483647&"sv, 2147483647.0, kOk},
        {"-2147483648&"sv, -2147483648.0, kOk},
        {"2147483648&"sv, 0.0, kTypeMismatch},
        {"1.5&"sv, 0.0, kTypeMismatch},
        {"&H10000&"sv, 65536.0, kOk},
        // Overflow is found before the suffix is looked at
        {"1E400%"sv, 0.0, kOverflow},
        // The suffix must follow the number at once
        {"5.5 %"sv, 5.5, kOk},
        {"5%abc"sv, 5.0, kOk},
    };
    for (const auto& c : cases) {
        const console::ParsedNumber parsed = console::parseNumber(c.item);
        EXPECT_EQ(parsed.error, c.error) << "item \"" << c.item << "\"";
        if (c.error == kOk) {
            EXPECT_EQ(parsed.value, c.value) << "item \"" << c.item << "\"";
        }
    }
}

TEST(NumberParse, TooSmallForAFloatIsZeroAsOne) {
    for (std::string_view item : {"1E-50"sv, "1E-400"sv, "-1E-46"sv}) {
        const console::ParsedNumber parsed = console::parseNumber(item);
        EXPECT_EQ(parsed.error, kOk) << item;
        EXPECT_EQ(static_cast<float>(parsed.value), 0.0f) << item;
    }
}

TEST(NumberParse, LooksAtOnly255CharactersAfterLeadingBlanks) {
    // 255 zeros, then a 5 that is never seen.
    EXPECT_EQ(console::parseNumber(std::string(255, '0') + "5").value, 0.0);
    EXPECT_EQ(console::parseNumber(std::string(254, '0') + "5").value, 5.0);
    // Leading blanks, tabs and line feeds do not count.
    EXPECT_EQ(console::parseNumber(" \t\n" + std::string(254, '0') + "5").value, 5.0);
    // A suffix at character 255 is seen; one at 256 is not.
    EXPECT_EQ(console::parseNumber("1." + std::string(252, '0') + "%").error, kTypeMismatch);
    const auto past = console::parseNumber("1." + std::string(253, '0') + "%");
    EXPECT_EQ(past.error, kOk);
    EXPECT_EQ(past.value, 1.0);
    // An exponent cut off at the limit.
    EXPECT_EQ(console::parseNumber("1E" + std::string(253, '0') + "1").value, 1.0);
}

TEST(NumberParse, WrittenTextReadsBackToTheSameFloat) {
    // Number texts that hold all their digits come back exactly.
    for (float v : {15.0f, 247.0f, -1.0f, 1.5f, 0.5f, 0.05f, 1234567.0f, 1E-8f, 3.4E38f, 0.1f}) {
        const console::NumberText text = console::formatNumber(v);
        const console::ParsedNumber parsed = console::parseNumber(text.view());
        EXPECT_EQ(parsed.error, kOk) << text.view();
        EXPECT_EQ(static_cast<float>(parsed.value), v) << text.view();
    }
}

}  // namespace
