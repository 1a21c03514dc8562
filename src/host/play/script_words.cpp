// Key scripts name keys the way a person would write them down, and every
// key becomes the key word a PC gives for it, so that the program cannot
// tell a script from a keyboard.
#include "host/play/script_words.h"

#include "host/tables/cp437.h"
#include "host/tables/pc_keyboard.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace host::play {
namespace {

// Turns one bare token of a key script into a ScriptEvent, or into a text saying what is wrong
// with it. The token is first tried as a break, a pointer action, a raw key or a snapshot, each
// known by its prefix; what is left is read as a key with modifiers. Keys go through the PC
// keyboard tables, so a combination without a key word there is refused. The helpers share one
// convention: true with the event filled in, or false with the problem set.
struct NamedKey {
    std::string_view name;
    PcKey key;
};

// Up, Home and the like are the separate cursor block's keys, as on the
// keyboards people use today; KP5 is the keypad's centre key.
constexpr std::array namedKeys{
    NamedKey{"Enter", PcKey::enter},
    NamedKey{"Esc", PcKey::escape},
    NamedKey{"Space", PcKey::space},
    NamedKey{"Tab", PcKey::tab},
    NamedKey{"Backspace", PcKey::backspace},
    NamedKey{"Up", PcKey::up},
    NamedKey{"Down", PcKey::down},
    NamedKey{"Left", PcKey::left},
    NamedKey{"Right", PcKey::right},
    NamedKey{"Home", PcKey::home},
    NamedKey{"End", PcKey::end},
    NamedKey{"PgUp", PcKey::pageUp},
    NamedKey{"PgDn", PcKey::pageDown},
    NamedKey{"Ins", PcKey::insert},
    NamedKey{"Del", PcKey::del},
    NamedKey{"F1", PcKey::f1},
    NamedKey{"F2", PcKey::f2},
    NamedKey{"F3", PcKey::f3},
    NamedKey{"F4", PcKey::f4},
    NamedKey{"F5", PcKey::f5},
    NamedKey{"F6", PcKey::f6},
    NamedKey{"F7", PcKey::f7},
    NamedKey{"F8", PcKey::f8},
    NamedKey{"F9", PcKey::f9},
    NamedKey{"F10", PcKey::f10},
    NamedKey{"F11", PcKey::f11},
    NamedKey{"F12", PcKey::f12},
    NamedKey{"KP5", PcKey::kpCentre},
};

struct TypedBy {
    PcKey key;
    bool shift;
};

// The key that types an ASCII character, and whether Shift is part of it.
std::optional<TypedBy> keyTyping(std::uint8_t character) {
    // The main keys in the keyboard's order, so that "-" is the key beside
    // "0", not the keypad's.
    for (auto code = static_cast<unsigned>(PcKey::backquote);
         code <= static_cast<unsigned>(PcKey::space); ++code) {
        // The codes are walked as numbers, and those that type no text are skipped.
        const auto key = static_cast<PcKey>(code);
        if (!isTextKey(key)) {
            continue;
        }
        // The plain key is tried before the shifted one, so "a" comes back without Shift and "A"
        // with it.
        for (const bool shift : {false, true}) {
            const std::optional<KeyWord> word = pcKeyWord(key, Modifiers{shift, false, false});
            if (word && word->character == character) {
                return TypedBy{key, shift};
            }
        }
    }
    return std::nullopt;
}

// A whole decimal number from 0 to limit; nothing for anything else.
std::optional<unsigned> decimal(std::string_view text, unsigned limit) {
    // Without this test an empty text would pass as 0, and "key:,5" would be taken for a key.
    if (text.empty()) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const auto digit = static_cast<unsigned>(c - '0');
        // Tests for overflow before multiplying. With limit 255, "256" reaches value 25 and digit
        // 6: (255 - 6) / 10 is 24, so it is refused, while "255" gives 25 and passes. The
        // subtraction is unsigned, so limit must be at least 9.
        if (value > (limit - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

// The text must be longer than the ending, so a bare ".png" with no name before it does not count.
bool endsWith(std::string_view text, std::string_view ending) {
    return text.size() > ending.size() && text.substr(text.size() - ending.size()) == ending;
}

// The kind is not set here: this relies on a fresh ScriptEvent being a key event. It returns true
// so that callers can return its result directly.
bool keyEvent(KeyWord key, ScriptEvent& event) {
    event = ScriptEvent{};
    event.key = key;
    return true;
}

// key:C,S with both bytes in decimal.
bool rawKey(std::string_view token, ScriptEvent& event, std::string& problem) {
    const std::string_view bytes = token.substr(4);
    // Splits at the first comma; a second one lands in the scan part, where decimal refuses it.
    // Without a comma both numbers stay empty and the token fails below.
    const std::size_t comma = bytes.find(',');
    std::optional<unsigned> character;
    std::optional<unsigned> scan;
    if (comma != std::string_view::npos) {
        character = decimal(bytes.substr(0, comma), 255);
        scan = decimal(bytes.substr(comma + 1), 255);
    }
    if (!character || !scan) {
        problem = "a raw key is key:C,S with C and S from 0 to 255";
        return false;
    }
    return keyEvent(
        KeyWord{static_cast<std::uint8_t>(*character), static_cast<std::uint8_t>(*scan)}, event);
}

// A key name or a single character, after any Shift+, Ctrl+ and Alt+.
bool namedKey(std::string_view token, ScriptEvent& event, std::string& problem) {
    Modifiers modifiers;
    bool anyModifier = false;
    std::string_view rest = token;
    // Passes repeat until one strips nothing, so modifiers may come in any order. "Alt+Shift+F1"
    // loses Alt+ in the first pass and Shift+ in the second, and the third ends the loop.
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (auto [prefix, flag] : {std::pair{std::string_view("Shift+"), &modifiers.shift},
                                    std::pair{std::string_view("Ctrl+"), &modifiers.ctrl},
                                    std::pair{std::string_view("Alt+"), &modifiers.alt}}) {
            // Something must remain after the prefix: "Ctrl++" is Ctrl with the plus key, while a
            // lone "Ctrl+" is left whole and refused further down.
            if (rest.size() > prefix.size() && rest.starts_with(prefix)) {
                if (*flag) {
                    problem = "a modifier given twice";
                    return false;
                }
                *flag = true;
                anyModifier = true;
                rest.remove_prefix(prefix.size());
                stripped = true;
            }
        }
    }
    std::optional<PcKey> key;
    for (const NamedKey& named : namedKeys) {
        // Names match exactly, case included, and are tried before single characters.
        if (named.name == rest) {
            key = named.key;
        }
    }
    if (!key) {
        // The length is checked after conversion because one character may be several bytes in
        // UTF-8 but is one code in code page 437.
        const std::optional<std::string> codes = cp437FromUtf8(rest);
        if (!codes || codes->size() != 1) {
            problem = "not a key name, a single character or a command";
            return false;
        }
        const auto character = static_cast<std::uint8_t>((*codes)[0]);
        // A bare character needs no key that types it, so characters missing from the keyboard
        // still work here; with a modifier a real key has to be found.
        if (!anyModifier) {
            if (character == 0) {
                problem = "character 0 cannot be typed";
                return false;
            }
            return keyEvent(characterKeyWord(character), event);
        }
        const std::optional<TypedBy> typing = keyTyping(character);
        if (!typing) {
            problem = "no key of the keyboard types that character with a modifier";
            return false;
        }
        key = typing->key;
        // Shift needed to type the character is added to the modifiers written out. "Ctrl+A" thus
        // becomes Ctrl and Shift on the A key, "Ctrl+a" only Ctrl, and "Shift+a" keeps the Shift
        // it was given.
        modifiers.shift = modifiers.shift || typing->shift;
    }
    const std::optional<KeyWord> keyWord = pcKeyWord(*key, modifiers);
    if (!keyWord) {
        problem = "that combination gives no key on a PC";
        return false;
    }
    return keyEvent(*keyWord, event);
}

// click:X,Y, erase:X,Y and pick:X,Y: a press and release at a pixel.
bool pressEvent(std::string_view point, pointer::Action action, ScriptEvent& event,
                std::string& problem) {
    // Filled by screenPoint, and used only when it succeeds.
    int x = 0;
    int y = 0;
    if (!screenPoint(point, x, y)) {
        problem =
            "a press is click:X,Y, erase:X,Y or pick:X,Y with X from 0 to 319 and Y from 0 to 199";
        return false;
    }
    event.kind = ScriptEvent::Kind::pointer;
    event.pointer = {pointer::PointerInput::Kind::down, action, x, y, 0};
    return true;
}

// wheel:N, N notches away from the user, negative towards.
bool wheelEvent(std::string_view notches, ScriptEvent& event, std::string& problem) {
    // The sign is taken off first because decimal accepts digits only: "-3" is read as 3 and
    // negated below, while "+3" and "--3" are refused.
    const bool towards = notches.starts_with('-');
    const std::optional<unsigned> count =
        decimal(towards ? notches.substr(1) : notches, maxWheelNotches);
    if (!count) {
        problem = "the notches after wheel: must be a whole number from -" +
                  std::to_string(maxWheelNotches) + " to " + std::to_string(maxWheelNotches);
        return false;
    }
    const int signedCount = static_cast<int>(*count);
    event.kind = ScriptEvent::Kind::pointer;
    event.pointer.kind = pointer::PointerInput::Kind::wheel;
    event.pointer.notches = towards ? -signedCount : signedCount;
    return true;
}

}  // namespace

// Writes x and y only when both numbers are good, so a failure leaves the caller's values alone.
// The limits are the last pixel's: "319,199" passes and "320,0" does not.
bool screenPoint(std::string_view text, int& x, int& y) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) {
        return false;
    }
    const std::optional<unsigned> column = decimal(text.substr(0, comma), pointer::screenWidth - 1);
    const std::optional<unsigned> row = decimal(text.substr(comma + 1), pointer::screenHeight - 1);
    if (!column || !row) {
        return false;
    }
    x = static_cast<int>(*column);
    y = static_cast<int>(*row);
    return true;
}

// The order of the tests matters: namedKey comes last because it would take any prefix it does not
// know for a bad key name. The event is cleared first, so one that is reused carries nothing over
// from the token before.
bool wordEvent(std::string_view token, ScriptEvent& event, std::string& problem) {
    constexpr std::string_view breakName = "Ctrl+Break";
    event = ScriptEvent{};
    if (token == breakName) {
        event.kind = ScriptEvent::Kind::breakAtWait;
        return true;
    }
    if (token.starts_with("Ctrl+Break:")) {
        // The extra 1 skips the colon after the name.
        const std::optional<unsigned> count =
            decimal(token.substr(breakName.size() + 1), maxBreakCount);
        // Zero is refused because PlayHost keeps 0 in its countdown to mean that no break is being
        // counted.
        if (!count || *count == 0) {
            problem = "the count after Ctrl+Break: must be a whole number from 1 to " +
                      std::to_string(maxBreakCount);
            return false;
        }
        event.kind = ScriptEvent::Kind::breakAfter;
        event.count = *count;
        return true;
    }
    using pointer::Action;
    // Each prefix differs only in its action; the point after it is parsed in one place, and an
    // empty one is refused there.
    for (auto [prefix, action] : {std::pair{std::string_view("click:"), Action::paint},
                                  std::pair{std::string_view("erase:"), Action::erase},
                                  std::pair{std::string_view("pick:"), Action::pick}}) {
        if (token.starts_with(prefix)) {
            return pressEvent(token.substr(prefix.size()), action, event, problem);
        }
    }
    if (token.starts_with("wheel:")) {
        return wheelEvent(token.substr(6), event, problem);
    }
    if (token.starts_with("drag:") || token.starts_with("erasedrag:")) {
        // The reader hands a drag out point by point; only a token cut
        // short of its points comes here.
        problem = std::string(badDragText);
        return false;
    }
    if (token.starts_with("key:")) {
        return rawKey(token, event, problem);
    }
    if (token.starts_with("snap:")) {
        const std::string_view path = token.substr(5);
        // The endings are compared in lower case only, so "A.PNG" is refused.
        if (!endsWith(path, ".png") && !endsWith(path, ".raw")) {
            problem = "a snapshot path must end in .png or .raw";
            return false;
        }
        if (path.size() > maxSnapshotPath) {
            problem = "a snapshot path is at most " + std::to_string(maxSnapshotPath) + " bytes";
            return false;
        }
        event.kind = ScriptEvent::Kind::snap;
        event.path = std::string(path);
        return true;
    }
    return namedKey(token, event, problem);
}

}  // namespace host::play
