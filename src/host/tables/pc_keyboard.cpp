// The PC keyboard's key words, kept in one table so that the window host
// and the key script agree with each other and with a real PC: the program
// behind them decides what to do with a key only from these words.
//
// Each row gives the word of one key alone, with Shift, with Ctrl and with
// Alt, as the BIOS extended keyboard services (101/102-key) report them,
// with Num Lock and Caps Lock off. When several modifiers are held, Alt
// wins over Ctrl and Ctrl over Shift, as in the BIOS keyboard handler.
#include "host/tables/pc_keyboard.h"

#include <array>
#include <cstddef>

namespace host {
namespace {

struct Cell {
    bool given = false;
    KeyWord word;
};

constexpr Cell none{};
constexpr Cell w(std::uint8_t character, std::uint8_t scan) {
    return {true, {character, scan}};
}

struct Row {
    PcKey key;
    Cell plain;
    Cell shift;
    Cell ctrl;
    Cell alt;
};

constexpr Row letter(PcKey key, char lower, std::uint8_t scan) {
    const auto code = static_cast<std::uint8_t>(lower);
    return {key, w(code, scan), w(static_cast<std::uint8_t>(code - 32), scan),
            w(static_cast<std::uint8_t>(code - 96), scan), w(0, scan)};
}

// A function key: plain, Shift, Ctrl and Alt each have a scan code of their
// own, all with character 0.
constexpr Row function(PcKey key, std::uint8_t plain, std::uint8_t shift, std::uint8_t ctrl,
                       std::uint8_t alt) {
    return {key, w(0, plain), w(0, shift), w(0, ctrl), w(0, alt)};
}

// The separate cursor block: character 224 with the keypad's scan codes,
// the same with Shift, 224 with the Ctrl codes, 0 with the Alt codes.
constexpr Row cursorBlock(PcKey key, std::uint8_t scan, std::uint8_t ctrl, std::uint8_t alt) {
    return {key, w(224, scan), w(224, scan), w(224, ctrl), w(0, alt)};
}

// A keypad movement key with Num Lock off: character 0 and the key's scan,
// the digit with Shift, the Ctrl code, and nothing with Alt (Alt with the
// keypad digits builds a character code by number and gives no word of its
// own).
constexpr Row keypad(PcKey key, std::uint8_t scan, char digit, std::uint8_t ctrl) {
    return {key, w(0, scan), w(static_cast<std::uint8_t>(digit), scan), w(0, ctrl), none};
}

using K = PcKey;

constexpr std::array rows{
    Row{K::escape, w(27, 1), w(27, 1), w(27, 1), w(0, 1)},
    function(K::f1, 59, 84, 94, 104),
    function(K::f2, 60, 85, 95, 105),
    function(K::f3, 61, 86, 96, 106),
    function(K::f4, 62, 87, 97, 107),
    function(K::f5, 63, 88, 98, 108),
    function(K::f6, 64, 89, 99, 109),
    function(K::f7, 65, 90, 100, 110),
    function(K::f8, 66, 91, 101, 111),
    function(K::f9, 67, 92, 102, 112),
    function(K::f10, 68, 93, 103, 113),
    function(K::f11, 133, 135, 137, 139),
    function(K::f12, 134, 136, 138, 140),
    Row{K::backquote, w('`', 41), w('~', 41), none, w(0, 41)},
    Row{K::digit1, w('1', 2), w('!', 2), none, w(0, 120)},
    Row{K::digit2, w('2', 3), w('@', 3), w(0, 3), w(0, 121)},
    Row{K::digit3, w('3', 4), w('#', 4), none, w(0, 122)},
    Row{K::digit4, w('4', 5), w('$', 5), none, w(0, 123)},
    Row{K::digit5, w('5', 6), w('%', 6), none, w(0, 124)},
    Row{K::digit6, w('6', 7), w('^', 7), w(30, 7), w(0, 125)},
    Row{K::digit7, w('7', 8), w('&', 8), none, w(0, 126)},
    Row{K::digit8, w('8', 9), w('*', 9), none, w(0, 127)},
    Row{K::digit9, w('9', 10), w('(', 10), none, w(0, 128)},
    Row{K::digit0, w('0', 11), w(')', 11), none, w(0, 129)},
    Row{K::minus, w('-', 12), w('_', 12), w(31, 12), w(0, 130)},
    Row{K::equals, w('=', 13), w('+', 13), none, w(0, 131)},
    Row{K::backspace, w(8, 14), w(8, 14), w(127, 14), w(0, 14)},
    Row{K::tab, w(9, 15), w(0, 15), w(0, 148), w(0, 165)},
    letter(K::q, 'q', 16),
    letter(K::w, 'w', 17),
    letter(K::e, 'e', 18),
    letter(K::r, 'r', 19),
    letter(K::t, 't', 20),
    letter(K::y, 'y', 21),
    letter(K::u, 'u', 22),
    letter(K::i, 'i', 23),
    letter(K::o, 'o', 24),
    letter(K::p, 'p', 25),
    Row{K::leftBracket, w('[', 26), w('{', 26), w(27, 26), w(0, 26)},
    Row{K::rightBracket, w(']', 27), w('}', 27), w(29, 27), w(0, 27)},
    Row{K::backslash, w('\\', 43), w('|', 43), w(28, 43), w(0, 43)},
    letter(K::a, 'a', 30),
    letter(K::s, 's', 31),
    letter(K::d, 'd', 32),
    letter(K::f, 'f', 33),
    letter(K::g, 'g', 34),
    letter(K::h, 'h', 35),
    letter(K::j, 'j', 36),
    letter(K::k, 'k', 37),
    letter(K::l, 'l', 38),
    Row{K::semicolon, w(';', 39), w(':', 39), none, w(0, 39)},
    Row{K::apostrophe, w('\'', 40), w('"', 40), none, w(0, 40)},
    Row{K::enter, w(13, 28), w(13, 28), w(10, 28), w(0, 28)},
    letter(K::z, 'z', 44),
    letter(K::x, 'x', 45),
    letter(K::c, 'c', 46),
    letter(K::v, 'v', 47),
    letter(K::b, 'b', 48),
    letter(K::n, 'n', 49),
    letter(K::m, 'm', 50),
    Row{K::comma, w(',', 51), w('<', 51), none, w(0, 51)},
    Row{K::period, w('.', 52), w('>', 52), none, w(0, 52)},
    Row{K::slash, w('/', 53), w('?', 53), none, w(0, 53)},
    Row{K::space, w(' ', 57), w(' ', 57), w(' ', 57), w(' ', 57)},
    cursorBlock(K::insert, 82, 146, 162),
    cursorBlock(K::del, 83, 147, 163),
    cursorBlock(K::home, 71, 119, 151),
    cursorBlock(K::end, 79, 117, 159),
    cursorBlock(K::pageUp, 73, 132, 153),
    cursorBlock(K::pageDown, 81, 118, 161),
    cursorBlock(K::up, 72, 141, 152),
    cursorBlock(K::down, 80, 145, 160),
    cursorBlock(K::left, 75, 115, 155),
    cursorBlock(K::right, 77, 116, 157),
    // Print Screen alone prints the screen and Alt with it is SysReq; only
    // Ctrl+Print Screen reaches the buffer.
    Row{K::printScreen, none, none, w(0, 114), none},
    Row{K::scrollLock, none, none, none, none},
    Row{K::pause, none, none, none, none},
    keypad(K::kpHome, 71, '7', 119),
    keypad(K::kpUp, 72, '8', 141),
    keypad(K::kpPageUp, 73, '9', 132),
    keypad(K::kpLeft, 75, '4', 115),
    keypad(K::kpCentre, 76, '5', 143),
    keypad(K::kpRight, 77, '6', 116),
    keypad(K::kpEnd, 79, '1', 117),
    keypad(K::kpDown, 80, '2', 145),
    keypad(K::kpPageDown, 81, '3', 118),
    keypad(K::kpInsert, 82, '0', 146),
    keypad(K::kpDelete, 83, '.', 147),
    // Keypad / and Enter are the extended keyboard's own: scan byte 224.
    Row{K::kpDivide, w('/', 224), w('/', 224), w(0, 149), w(0, 164)},
    Row{K::kpMultiply, w('*', 55), w('*', 55), w(0, 150), w(0, 55)},
    Row{K::kpMinus, w('-', 74), w('-', 74), w(0, 142), w(0, 74)},
    Row{K::kpPlus, w('+', 78), w('+', 78), w(0, 144), w(0, 78)},
    Row{K::kpEnter, w(13, 224), w(13, 224), w(10, 224), w(0, 166)},
};

constexpr bool rowsInKeyOrder() {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (static_cast<std::size_t>(rows[i].key) != i) {
            return false;
        }
    }
    return rows.back().key == K::kpEnter;
}
static_assert(rowsInKeyOrder(), "one row per PcKey, in the order of the enumeration");

constexpr const Row* rowOf(PcKey key) {
    const auto index = static_cast<std::size_t>(key);
    return index < rows.size() ? &rows[index] : nullptr;
}

// The word of a typed character 1 to 127: the first main key whose plain,
// then Shift, then Ctrl word gives it, and only then the keypad. So "5" is
// the digit key, "+" Shift with the key beside "-", Backspace comes before
// Ctrl+H and Ctrl+J before Ctrl+Enter.
constexpr std::array<KeyWord, 128> typedWords() {
    std::array<KeyWord, 128> words{};
    for (std::size_t code = 0; code < words.size(); ++code) {
        words[code] = KeyWord{static_cast<std::uint8_t>(code), 0};
    }
    std::array<bool, 128> found{};
    found[0] = true;  // character 0 is no typed character: it keeps scan 0
    const auto take = [&](const Cell& cell) {
        const std::uint8_t code = cell.word.character;
        if (cell.given && code < found.size() && !found[code]) {
            found[code] = true;
            words[code] = cell.word;
        }
    };
    const auto firstKeypad = static_cast<std::size_t>(K::kpHome);
    for (const Cell Row::*column : {&Row::plain, &Row::shift, &Row::ctrl}) {
        for (std::size_t i = 0; i < firstKeypad; ++i) {
            take(rows[i].*column);
        }
    }
    for (const Cell Row::*column : {&Row::plain, &Row::shift, &Row::ctrl}) {
        for (std::size_t i = firstKeypad; i < rows.size(); ++i) {
            take(rows[i].*column);
        }
    }
    return words;
}

constexpr std::array<KeyWord, 128> typed = typedWords();

}  // namespace

std::optional<KeyWord> pcKeyWord(PcKey key, Modifiers modifiers) {
    const Row* row = rowOf(key);
    if (row == nullptr) {
        return std::nullopt;
    }
    // Ctrl+Alt+Del restarts a PC; nothing reaches the buffer.
    if (modifiers.ctrl && modifiers.alt && (key == K::del || key == K::kpDelete)) {
        return std::nullopt;
    }
    const Cell& cell = modifiers.alt     ? row->alt
                       : modifiers.ctrl  ? row->ctrl
                       : modifiers.shift ? row->shift
                                         : row->plain;
    if (!cell.given) {
        return std::nullopt;
    }
    return cell.word;
}

bool isBreakCombination(PcKey key, Modifiers modifiers) {
    return (key == K::pause || key == K::scrollLock) && modifiers.ctrl && !modifiers.alt;
}

KeyWord characterKeyWord(std::uint8_t character) {
    if (character < typed.size()) {
        return typed[character];
    }
    // Characters above 127 come from Alt with the keypad digits, which
    // leaves the scan byte 0.
    return KeyWord{character, 0};
}

namespace {

bool between(PcKey key, PcKey first, PcKey last) {
    return static_cast<int>(key) >= static_cast<int>(first) &&
           static_cast<int>(key) <= static_cast<int>(last);
}

}  // namespace

bool isTextKey(PcKey key) {
    using K = PcKey;
    return between(key, K::backquote, K::equals) || between(key, K::q, K::backslash) ||
           between(key, K::a, K::apostrophe) || between(key, K::z, K::slash) || key == K::space;
}

bool isKeypadDigitKey(PcKey key) {
    return between(key, PcKey::kpHome, PcKey::kpDelete);
}

bool isKeypadOperatorKey(PcKey key) {
    return between(key, PcKey::kpDivide, PcKey::kpPlus);
}

std::optional<unsigned> keypadDigit(PcKey key) {
    switch (key) {
    case PcKey::kpInsert:
        return 0;
    case PcKey::kpEnd:
        return 1;
    case PcKey::kpDown:
        return 2;
    case PcKey::kpPageDown:
        return 3;
    case PcKey::kpLeft:
        return 4;
    case PcKey::kpCentre:
        return 5;
    case PcKey::kpRight:
        return 6;
    case PcKey::kpHome:
        return 7;
    case PcKey::kpUp:
        return 8;
    case PcKey::kpPageUp:
        return 9;
    default:
        return std::nullopt;
    }
}

std::optional<KeyWord> altCodeWord(unsigned code) {
    code %= 256;
    if (code == 0) {
        return std::nullopt;
    }
    return KeyWord{static_cast<std::uint8_t>(code), 0};
}

std::optional<PcKey> pcKeyOfLegend(char32_t legend) {
    if (legend >= U'a' && legend <= U'z') {
        legend = legend - U'a' + U'A';
    }
    switch (legend) {
    case U'A':
        return K::a;
    case U'B':
        return K::b;
    case U'C':
        return K::c;
    case U'D':
        return K::d;
    case U'E':
        return K::e;
    case U'F':
        return K::f;
    case U'G':
        return K::g;
    case U'H':
        return K::h;
    case U'I':
        return K::i;
    case U'J':
        return K::j;
    case U'K':
        return K::k;
    case U'L':
        return K::l;
    case U'M':
        return K::m;
    case U'N':
        return K::n;
    case U'O':
        return K::o;
    case U'P':
        return K::p;
    case U'Q':
        return K::q;
    case U'R':
        return K::r;
    case U'S':
        return K::s;
    case U'T':
        return K::t;
    case U'U':
        return K::u;
    case U'V':
        return K::v;
    case U'W':
        return K::w;
    case U'X':
        return K::x;
    case U'Y':
        return K::y;
    case U'Z':
        return K::z;
    case U'1':
        return K::digit1;
    case U'2':
        return K::digit2;
    case U'3':
        return K::digit3;
    case U'4':
        return K::digit4;
    case U'5':
        return K::digit5;
    case U'6':
        return K::digit6;
    case U'7':
        return K::digit7;
    case U'8':
        return K::digit8;
    case U'9':
        return K::digit9;
    case U'0':
        return K::digit0;
    case U'`':
        return K::backquote;
    case U'-':
        return K::minus;
    case U'=':
        return K::equals;
    case U'[':
        return K::leftBracket;
    case U']':
        return K::rightBracket;
    case U'\\':
        return K::backslash;
    case U';':
        return K::semicolon;
    case U'\'':
        return K::apostrophe;
    case U',':
        return K::comma;
    case U'.':
        return K::period;
    case U'/':
        return K::slash;
    case U' ':
        return K::space;
    default:
        return std::nullopt;
    }
}

}  // namespace host
