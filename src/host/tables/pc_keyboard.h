// The PC keyboard as one table: for every key, and every combination with
// Shift, Ctrl and Alt, the key word (character byte, scan byte) that the
// extended (101/102-key) keyboard services of a PC report for it.
//
// Both hosts use it: the window host maps SDL keys onto PcKey, the play host
// maps the names of a key script onto it.
#pragma once

#include "host/host.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

// The physical keys, by their US-layout legends. The keypad keys are those
// of the numeric keypad with Num Lock off (kpHome is keypad 7 and so on);
// the separate cursor block has keys of its own (home, up, ...).
enum class PcKey : std::uint8_t {
    escape,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    backquote,
    digit1,
    digit2,
    digit3,
    digit4,
    digit5,
    digit6,
    digit7,
    digit8,
    digit9,
    digit0,
    minus,
    equals,
    backspace,
    tab,
    q,
    w,
    e,
    r,
    t,
    y,
    u,
    i,
    o,
    p,
    leftBracket,
    rightBracket,
    backslash,
    a,
    s,
    d,
    f,
    g,
    h,
    j,
    k,
    l,
    semicolon,
    apostrophe,
    enter,
    z,
    x,
    c,
    v,
    b,
    n,
    m,
    comma,
    period,
    slash,
    space,
    // The separate cursor block.
    insert,
    del,
    home,
    end,
    pageUp,
    pageDown,
    up,
    down,
    left,
    right,
    printScreen,
    scrollLock,
    pause,
    // The numeric keypad, Num Lock off.
    kpHome,
    kpUp,
    kpPageUp,
    kpLeft,
    kpCentre,
    kpRight,
    kpEnd,
    kpDown,
    kpPageDown,
    kpInsert,
    kpDelete,
    kpDivide,
    kpMultiply,
    kpMinus,
    kpPlus,
    kpEnter,
};

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The key word of a key with modifiers; nothing when the combination gives
// no key word on a PC (Ctrl+1, a lone Scroll Lock, Ctrl+Break...).
std::optional<KeyWord> pcKeyWord(PcKey key, Modifiers modifiers);

// Ctrl+Pause and Ctrl+Scroll Lock, Alt not held: the break request, which
// never reaches the key queue.
bool isBreakCombination(PcKey key, Modifiers modifiers);

// Classes of keys that the hosts' keyboard translations ask about. The
// main-block keys that type a character:
bool isTextKey(PcKey key);
// The keypad's digit and decimal-point keys (Num Lock decides whether they
// type or move):
bool isKeypadDigitKey(PcKey key);
// The keypad's /, *, - and +:
bool isKeypadOperatorKey(PcKey key);
// The digit a keypad key stands for, for Alt with the keypad; nothing for
// the decimal point and every other key.
std::optional<unsigned> keypadDigit(PcKey key);
// The word for a character code typed with Alt and the keypad, when Alt
// goes up (the code taken modulo 256); code 0 typed this way gives nothing,
// as on a PC.
std::optional<KeyWord> altCodeWord(unsigned code);
// The main-block key whose unshifted US legend is the character (a letter
// in either case): what a Ctrl or Alt combination stands for when a layout
// prints that character on the key pressed.
std::optional<PcKey> pcKeyOfLegend(char32_t legend);

// The key word of a typed code page 437 character: the character byte with
// the scan byte of the US-layout key that types it, or scan 0 for a
// character that no key types directly.
KeyWord characterKeyWord(std::uint8_t character);

}  // namespace host
