// Code page 437 against Unicode, and the UTF-8 that typed text, key
// scripts and file names arrive in.
#include "host/tables/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::cp437FromUnicode;
using host::cp437FromUtf8;
using host::unicodeFromCp437;
using host::utf8FromCp437;

// The expected values are spelled out because a round trip alone would still pass if two codes
// were swapped in both directions.
TEST(Cp437, CodesShowTheirCharacters) {
    struct Case {
        // An int, so that the trace prints a number; a std::uint8_t would be streamed as a
        // character.
        int code;
        char32_t shown;
    };
    const Case cases[] = {
        {0x00, 0x0000}, {0x01, 0x263A}, {0x02, 0x263B}, {0x03, 0x2665}, {0x07, 0x2022},
        {0x0D, 0x266A}, {0x14, 0x00B6}, {0x15, 0x00A7}, {0x1B, 0x2190}, {0x1C, 0x221F},
        {0x1F, 0x25BC}, {' ', ' '},     {'A', 'A'},     {'~', '~'},     {0x7F, 0x2302},
        {0x80, 0x00C7}, {0x81, 0x00FC}, {0x9B, 0x00A2}, {0x9E, 0x20A7}, {0x9F, 0x0192},
        {0xA9, 0x2310}, {0xB0, 0x2591}, {0xB3, 0x2502}, {0xC4, 0x2500}, {0xC9, 0x2554},
        {0xDB, 0x2588}, {0xDF, 0x2580}, {0xE0, 0x03B1}, {0xE1, 0x00DF}, {0xE6, 0x00B5},
        {0xEA, 0x03A9}, {0xEE, 0x03B5}, {0xF0, 0x2261}, {0xF9, 0x2219}, {0xFA, 0x00B7},
        {0xFC, 0x207F}, {0xFD, 0x00B2}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(unicodeFromCp437(static_cast<std::uint8_t>(c.code)), c.shown);
    }
}

// Passing also proves that no two codes show the same character, since one of them would then come
// back as the other.
TEST(Cp437, EveryCodeComesBackFromWhatItShows) {
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(cp437FromUnicode(unicodeFromCp437(static_cast<std::uint8_t>(code))), code);
    }
}

// The way back is many to one: U+0001 and U+263A both give code 1, though code 1 shows only
// U+263A.
TEST(Cp437, ControlCharactersMapToTheirOwnCodes) {
    for (char32_t c = 1; c < 32; ++c) {
        EXPECT_EQ(cp437FromUnicode(c), static_cast<int>(c));
    }
    EXPECT_EQ(cp437FromUnicode(0x7F), 0x7F);
}

// U+0080 and U+009F would fit in a byte, but code 0x80 shows U+00C7, so small values must not
// simply pass through.
TEST(Cp437, CharactersWithoutACodeGiveNothing) {
    for (const char32_t c : {char32_t{0x80}, char32_t{0x9F}, char32_t{0x20AC}, char32_t{0x4E2D},
                             char32_t{0x1F600}, char32_t{0x10FFFF}, char32_t{0x110000}}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_FALSE(cp437FromUnicode(c).has_value());
    }
}

TEST(Cp437, Utf8ConvertsBothWays) {
    EXPECT_EQ(utf8FromCp437("abc"), "abc");
    // Control bytes stay themselves here: 0x0D remains a carriage return, although
    // unicodeFromCp437 gives U+266A for it.
    EXPECT_EQ(utf8FromCp437("\r\n\x01"), "\r\n\x01");
    EXPECT_EQ(utf8FromCp437("\x80\x82\xB0\xE0\xFF"), "Çé░α\u00A0");
    EXPECT_EQ(cp437FromUtf8("Çé░α"), std::string("\x80\x82\xB0\xE0"));
    EXPECT_EQ(cp437FromUtf8("☺♥⌂"), std::string("\x01\x03\x7F"));
    // Empty text is a valid result holding an empty string, distinct from the empty optional that
    // a failure gives.
    EXPECT_EQ(cp437FromUtf8(""), std::string());
    // The length is given because a plain literal would end at the zero byte.
    EXPECT_EQ(cp437FromUtf8(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Cp437, EveryCodeSurvivesARoundTripThroughUtf8) {
    std::string all;
    for (int code = 0; code < 256; ++code) {
        all.push_back(static_cast<char>(code));
    }
    EXPECT_EQ(cp437FromUtf8(utf8FromCp437(all)), all);
}

TEST(Cp437, BadUtf8OrAMissingCodeGivesNothing) {
    // One bad sequence refuses the whole text, even after a good "a". The overlong C0 AF would
    // decode to 0x2F, a slash, which has a code, so only a check of the form itself rejects it.
    const char* cases[] = {
        "\x80",              // a continuation byte alone
        "a\xC3",             // cut short
        "\xC3(",             // a lead byte without its continuation
        "\xC0\xAF",          // overlong
        "\xE0\x80\xAF",      // overlong
        "\xF0\x80\x80\xAF",  // overlong
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xF5\x80\x80\x80",  // no such lead byte
        "\xFF",              //
        "€",                 // valid, but code page 437 has no euro
        "😀",                 // valid four bytes, no code
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(cp437FromUtf8(text).has_value());
    }
}

}  // namespace
