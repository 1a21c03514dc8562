// Code page 437, the PC's character set, against Unicode. The program
// works in 8-bit codes throughout; the hosts speak UTF-8 (SDL text input,
// key scripts, file names), so every crossing goes through these tables.
#include "host/tables/cp437.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace host {
namespace {

// What codes 1 to 31 show on screen.
constexpr std::array<char32_t, 32> lowPictures{
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0-7
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 8-15
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16-23
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 24-31
};

constexpr char32_t housePicture = 0x2302;  // what code 127 shows

// Indexed by code minus 0x80; the note after each row is the hex code of its first entry. Code
// 0xE1 is the second entry of row E0, U+00DF.
constexpr std::array<char32_t, 128> highCodes{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Picks the source by range: the low table for 0 to 31, the single constant for 127, the code
// itself for the rest of ASCII, the high table above that. Code 0x9B reads highCodes[0x1B],
// U+00A2.
constexpr char32_t shownBy(std::uint8_t code) {
    if (code < lowPictures.size()) {
        return lowPictures[code];
    }
    if (code == 0x7F) {
        return housePicture;
    }
    if (code < 0x80) {
        return code;
    }
    return highCodes[code - 0x80];
}

using Pair = std::pair<char32_t, std::uint8_t>;

// Look-alikes that people type for a few of the glyphs: Greek beta for the
// sharp s that the glyph really is, Greek mu for the micro sign, and the
// ohm sign for omega.
constexpr std::array<Pair, 3> lookAlikes{
    Pair{0x03B2, 0xE1},
    Pair{0x03BC, 0xE6},
    Pair{0x2126, 0xEA},
};

// Every Unicode character that maps to a code, sorted for a binary search.
constexpr auto reverseTable() {
    // The size must match the fills below exactly: 256 codes, 31 control characters plus DEL, and
    // the look-alikes, 291 in all. A slot left unfilled would be a second U+0000 entry and fail
    // the assertion below.
    std::array<Pair, 256 + 32 + lookAlikes.size()> pairs{};
    std::size_t n = 0;
    for (unsigned code = 0; code < 256; ++code) {
        pairs[n++] =
            Pair{shownBy(static_cast<std::uint8_t>(code)), static_cast<std::uint8_t>(code)};
    }
    // The control characters themselves, 1 to 31 and 127, as well as their
    // pictures; 0 and the printable ASCII characters map to themselves
    // already.
    for (unsigned code = 1; code < 32; ++code) {
        pairs[n++] = Pair{static_cast<char32_t>(code), static_cast<std::uint8_t>(code)};
    }
    pairs[n++] = Pair{0x7F, 0x7F};
    for (const Pair& pair : lookAlikes) {
        pairs[n++] = pair;
    }
    // Pairs order by character first, which the binary search needs and which puts equal
    // characters side by side for eachCharacterOnce.
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

constexpr auto fromUnicode = reverseTable();

// Comparing neighbours is enough because the table is sorted. A character listed twice would make
// its code depend on the sort order of the codes.
constexpr bool eachCharacterOnce() {
    for (std::size_t i = 1; i < fromUnicode.size(); ++i) {
        if (fromUnicode[i - 1].first == fromUnicode[i].first) {
            return false;
        }
    }
    return true;
}
static_assert(eachCharacterOnce(), "a Unicode character maps to one code only");

}  // namespace

// The lead byte sets the length, the first payload bits and the smallest value that length may
// carry; each further byte adds six bits. E2 98 BA starts with 2, becomes 0x98, then 0x263A. pos
// changes only on the two successful returns.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos) {
    if (pos >= text.size()) {
        return std::nullopt;
    }
    // Plain char may be signed; without the cast a byte such as 0xE2 could widen to a huge
    // unsigned value and miss every range below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(pos);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++pos;
        return static_cast<char32_t>(lead);
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        // Reached by a stray continuation byte, by C0 and C1, which could only begin overlong
        // forms, and by F5 and up, which lie beyond U+10FFFF.
        return std::nullopt;
    }
    if (text.size() - pos < length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        value = (value << 6) | (next & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below its minimum of
    // 0x800, ED A0 80 to the surrogate 0xD800, and F4 90 80 80 to 0x110000.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    pos += length;
    return value;
}

namespace {

// The inverse of decodeUtf8, without its checks: c must be a valid character. U+00E9 becomes C3
// A9.
void appendUtf8(std::string& out, char32_t c) {
    const auto put = [&](char32_t bits) { out.push_back(static_cast<char>(bits)); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

}  // namespace

char32_t unicodeFromCp437(std::uint8_t code) {
    return shownBy(code);
}

// The search stops at the first entry not below the character, which may be a different one:
// U+20AC has no entry and lands on U+2126, hence the equality test.
std::optional<std::uint8_t> cp437FromUnicode(char32_t character) {
    const auto* found =
        std::lower_bound(fromUnicode.begin(), fromUnicode.end(), character,
                         [](const Pair& pair, char32_t wanted) { return pair.first < wanted; });
    if (found == fromUnicode.end() || found->first != character) {
        return std::nullopt;
    }
    return found->second;
}

std::string utf8FromCp437(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char byte : text) {
        const auto code = static_cast<std::uint8_t>(byte);
        // ASCII bypasses the pictures, so byte 10 stays a line feed instead of becoming U+25D9.
        appendUtf8(out, code < 0x80 ? static_cast<char32_t>(code) : unicodeFromCp437(code));
    }
    return out;
}

// All or nothing: one bad character discards the whole result. Output of utf8FromCp437 converts
// back to the same bytes, but a look-alike does not survive the other way: U+03B2 returns as
// U+00DF.
std::optional<std::string> cp437FromUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Each success moves pos on by at least one byte, so the loop ends.
        const std::optional<char32_t> character = decodeUtf8(text, pos);
        if (!character) {
            return std::nullopt;
        }
        const std::optional<std::uint8_t> code = cp437FromUnicode(*character);
        if (!code) {
            return std::nullopt;
        }
        out.push_back(static_cast<char>(*code));
    }
    return out;
}

}  // namespace host
