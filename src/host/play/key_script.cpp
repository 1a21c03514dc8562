// Key scripts name keys the way a person would write them down, and every
// key becomes the key word a PC gives for it, so that the program cannot
// tell a script from a keyboard. The whole script is parsed before the
// program starts: a typing mistake in it is reported with its line and
// token instead of surfacing half way through a run.
#include "host/play/key_script.h"

#include "host/cp437.h"
#include "host/pc_keyboard.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace host::play {
namespace {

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

// The main keys that type printable ASCII characters, in the order in
// which a character is looked for (so "-" is the key beside "0", not the
// keypad's).
constexpr std::array typingKeys{
    PcKey::backquote, PcKey::digit1,     PcKey::digit2, PcKey::digit3,      PcKey::digit4,
    PcKey::digit5,    PcKey::digit6,     PcKey::digit7, PcKey::digit8,      PcKey::digit9,
    PcKey::digit0,    PcKey::minus,      PcKey::equals, PcKey::q,           PcKey::w,
    PcKey::e,         PcKey::r,          PcKey::t,      PcKey::y,           PcKey::u,
    PcKey::i,         PcKey::o,          PcKey::p,      PcKey::leftBracket, PcKey::rightBracket,
    PcKey::backslash, PcKey::a,          PcKey::s,      PcKey::d,           PcKey::f,
    PcKey::g,         PcKey::h,          PcKey::j,      PcKey::k,           PcKey::l,
    PcKey::semicolon, PcKey::apostrophe, PcKey::z,      PcKey::x,           PcKey::c,
    PcKey::v,         PcKey::b,          PcKey::n,      PcKey::m,           PcKey::comma,
    PcKey::period,    PcKey::slash,
};

struct TypedBy {
    PcKey key;
    bool shift;
};

// The key that types an ASCII character, and whether Shift is part of it.
std::optional<TypedBy> keyTyping(std::uint8_t character) {
    for (const PcKey key : typingKeys) {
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
    if (text.empty()) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const auto digit = static_cast<unsigned>(c - '0');
        if (value > (limit - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

bool endsWith(std::string_view text, std::string_view ending) {
    return text.size() > ending.size() && text.substr(text.size() - ending.size()) == ending;
}

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    ParsedScript run() {
        while (!error_ && nextToken()) {
        }
        if (error_) {
            return std::move(*error_);
        }
        return std::move(events_);
    }

private:
    // Reads and acts on one token; false at the end of the script.
    bool nextToken() {
        while (pos_ < text_.size() && isSeparator(text_[pos_])) {
            if (text_[pos_] == '\n') {
                ++line_;
            }
            ++pos_;
        }
        if (pos_ >= text_.size()) {
            return false;
        }
        if (text_[pos_] == '#') {
            while (pos_ < text_.size() && text_[pos_] != '\n') {
                ++pos_;
            }
        } else if (text_[pos_] == '"') {
            quotedText();
        } else {
            const std::size_t start = pos_;
            while (pos_ < text_.size() && !isSeparator(text_[pos_])) {
                ++pos_;
            }
            word(text_.substr(start, pos_ - start));
        }
        return true;
    }

    void fail(std::string_view token, std::string message) {
        error_ = ScriptError{line_, std::string(token), std::move(message)};
    }

    void addKey(KeyWord key) {
        ScriptEvent event;
        event.key = key;
        events_.push_back(event);
    }

    // "text": the characters between the quotes, \" and \\ standing for
    // a quote and a backslash. The text stays on one line.
    void quotedText() {
        const std::size_t start = pos_++;
        std::string content;
        bool closed = false;
        bool badEscape = false;
        while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') {
            const char c = text_[pos_++];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c == '\\') {
                if (pos_ < text_.size() && (text_[pos_] == '"' || text_[pos_] == '\\')) {
                    content.push_back(text_[pos_++]);
                } else {
                    badEscape = true;
                }
                continue;
            }
            content.push_back(c);
        }
        if (!closed) {
            fail(text_.substr(start, pos_ - start), "text without its closing quote");
            return;
        }
        // The token goes on to the next separator: "abc"d is one bad token.
        const std::size_t end = pos_;
        while (pos_ < text_.size() && !isSeparator(text_[pos_])) {
            ++pos_;
        }
        const std::string_view token = text_.substr(start, pos_ - start);
        if (pos_ != end) {
            fail(token, "text must be followed by a blank or a line end");
            return;
        }
        if (badEscape) {
            fail(token, "a backslash in text stands only before \" or \\");
            return;
        }
        const std::optional<std::string> codes = cp437FromUtf8(content);
        if (!codes) {
            fail(token, "text that is not UTF-8 or has a character without a code page 437 code");
            return;
        }
        for (const char code : *codes) {
            if (code == '\0') {
                fail(token, "character 0 cannot be typed");
                return;
            }
            addKey(characterKeyWord(static_cast<std::uint8_t>(code)));
        }
    }

    void word(std::string_view token) {
        constexpr std::string_view breakName = "Ctrl+Break";
        if (token == breakName) {
            ScriptEvent event;
            event.kind = ScriptEvent::Kind::breakAtWait;
            events_.push_back(event);
        } else if (token.starts_with("Ctrl+Break:")) {
            const std::optional<unsigned> count =
                decimal(token.substr(breakName.size() + 1), std::numeric_limits<unsigned>::max());
            if (!count || *count == 0) {
                fail(token, "the count after Ctrl+Break: must be a whole number from 1 up");
                return;
            }
            ScriptEvent event;
            event.kind = ScriptEvent::Kind::breakAfter;
            event.count = *count;
            events_.push_back(event);
        } else if (token.starts_with("key:")) {
            rawKey(token);
        } else if (token.starts_with("snap:")) {
            const std::string_view path = token.substr(5);
            if (!endsWith(path, ".png") && !endsWith(path, ".raw")) {
                fail(token, "a snapshot path must end in .png or .raw");
                return;
            }
            ScriptEvent event;
            event.kind = ScriptEvent::Kind::snap;
            event.path = std::string(path);
            events_.push_back(event);
        } else {
            namedKey(token);
        }
    }

    // key:C,S with both bytes in decimal.
    void rawKey(std::string_view token) {
        const std::string_view bytes = token.substr(4);
        const std::size_t comma = bytes.find(',');
        std::optional<unsigned> character;
        std::optional<unsigned> scan;
        if (comma != std::string_view::npos) {
            character = decimal(bytes.substr(0, comma), 255);
            scan = decimal(bytes.substr(comma + 1), 255);
        }
        if (!character || !scan) {
            fail(token, "a raw key is key:C,S with C and S from 0 to 255");
            return;
        }
        addKey(KeyWord{static_cast<std::uint8_t>(*character), static_cast<std::uint8_t>(*scan)});
    }

    // A key name or a single character, after any Shift+, Ctrl+ and Alt+.
    void namedKey(std::string_view token) {
        Modifiers modifiers;
        bool anyModifier = false;
        std::string_view rest = token;
        for (bool stripped = true; stripped;) {
            stripped = false;
            for (auto [prefix, flag] : {std::pair{std::string_view("Shift+"), &modifiers.shift},
                                        std::pair{std::string_view("Ctrl+"), &modifiers.ctrl},
                                        std::pair{std::string_view("Alt+"), &modifiers.alt}}) {
                if (rest.size() > prefix.size() && rest.starts_with(prefix)) {
                    if (*flag) {
                        fail(token, "a modifier given twice");
                        return;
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
            if (named.name == rest) {
                key = named.key;
            }
        }
        if (!key) {
            const std::optional<std::string> codes = cp437FromUtf8(rest);
            if (!codes || codes->size() != 1) {
                fail(token, "not a key name, a single character or a command");
                return;
            }
            const auto character = static_cast<std::uint8_t>((*codes)[0]);
            if (!anyModifier) {
                if (character == 0) {
                    fail(token, "character 0 cannot be typed");
                    return;
                }
                addKey(characterKeyWord(character));
                return;
            }
            const std::optional<TypedBy> typing = keyTyping(character);
            if (!typing) {
                fail(token, "no key of the keyboard types that character with a modifier");
                return;
            }
            key = typing->key;
            modifiers.shift = modifiers.shift || typing->shift;
        }
        const std::optional<KeyWord> keyWord = pcKeyWord(*key, modifiers);
        if (!keyWord) {
            fail(token, "that combination gives no key on a PC");
            return;
        }
        addKey(*keyWord);
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    std::vector<ScriptEvent> events_;
    std::optional<ScriptError> error_;
};

}  // namespace

ParsedScript parseKeyScript(std::string_view text) {
    return Parser(text).run();
}

}  // namespace host::play
