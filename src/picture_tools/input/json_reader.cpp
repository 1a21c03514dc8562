// Recursive descent over the text, with the line of the first fault kept
// for the message.
#include "picture_tools/input/json_reader.h"

#include <charconv>
#include <cmath>

namespace picture_tools {

namespace {

// Reads JSON text into a tree of JsonValue and answers questions about it. readJson checks the
// size, then runs a Parser whose methods all advance one shared position, at_. A fault at any
// depth is thrown as Fault, which unwinds the recursion to readJson; there the position where
// parsing stopped gives the line for the message. Callers then use member and whole to pick values
// out of the tree.
struct Fault {
    std::string message;
};

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // The whole text must be one value with nothing but blanks around it: "1 2" is refused at the
    // 2.
    JsonValue document() {
        JsonValue value = parseValue(0);
        skipBlanks();
        if (at_ != text_.size()) {
            fail("more follows the value");
        }
        return value;
    }

    // Counts the line ends before at_, so it costs a pass over the text but is needed only after a
    // fault. For a fault at the x of "[1,\n\nx" it gives 3.
    long line() const {
        long line = 1;
        for (std::size_t i = 0; i < at_ && i < text_.size(); ++i) {
            line += text_[i] == '\n' ? 1 : 0;
        }
        return line;
    }

private:
    [[noreturn]] void fail(const std::string& what) const { throw Fault{what}; }

    void skipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }

    // Blanks are skipped even when c is not found, so after a failed take the position is at the
    // next token, and a missing comma is reported on that token's line.
    bool take(char c) {
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    void expect(char c) {
        if (!take(c)) {
            fail(std::string("a ") + c + " is missing");
        }
    }

    // Containers count as well as what they hold: [1,2] is three values. This bounds the size of
    // the tree whatever its shape.
    void counted() {
        if (++values_ > largestJsonValues) {
            fail("more than " + std::to_string(largestJsonValues) + " values");
        }
    }

    // Reads one value and leaves at_ just past it. The outermost value has depth 0 and each
    // container adds 1; the limit keeps nested brackets from using up the call stack.
    JsonValue parseValue(int depth) {
        if (depth > deepestJson) {
            fail("nested deeper than " + std::to_string(deepestJson));
        }
        counted();
        skipBlanks();
        if (at_ == text_.size()) {
            fail("it ends where a value should be");
        }
        JsonValue value;
        const char c = text_[at_];
        if (c == '{') {
            ++at_;
            value.type = JsonValue::Type::object;
            // The empty object is settled before the loop, which demands a member each time round.
            // So {"a":1,} is refused: after the comma a name must follow.
            if (take('}')) {
                return value;
            }
            do {
                skipBlanks();
                if (at_ == text_.size() || text_[at_] != '"') {
                    fail("a member's name is missing");
                }
                std::string name = parseString();
                expect(':');
                // A repeated name is kept as another member; which one counts is decided in
                // JsonValue::member.
                value.members.push_back({std::move(name), parseValue(depth + 1)});
            } while (take(','));
            expect('}');
        } else if (c == '[') {
            ++at_;
            value.type = JsonValue::Type::array;
            if (take(']')) {
                return value;
            }
            do {
                value.items.push_back(parseValue(depth + 1));
            } while (take(','));
            expect(']');
        } else if (c == '"') {
            value.type = JsonValue::Type::string;
            value.text = parseString();
        } else if (word("true")) {
            value.type = JsonValue::Type::boolean;
            value.boolean = true;
        } else if (word("false")) {
            value.type = JsonValue::Type::boolean;
        } else if (word("null")) {
            value.type = JsonValue::Type::null;
        } else {
            // Whatever matched nothing above is tried as a number, so a stray word such as nul
            // ends in parseNumber's "an unknown value".
            value.type = JsonValue::Type::number;
            value.number = parseNumber();
        }
        return value;
    }

    // Does not look at what follows the word: "truex" is taken as true, and the x then makes the
    // caller fail, since it expects a comma, a closing bracket or the end.
    bool word(std::string_view w) {
        if (text_.substr(at_, w.size()) == w) {
            at_ += w.size();
            return true;
        }
        return false;
    }

    bool digitAt(std::size_t i) const {
        return i < text_.size() && text_[i] >= '0' && text_[i] <= '9';
    }

    // Walks the JSON grammar with i first, because from_chars alone would accept forms that JSON
    // does not, such as "inf" or "1.".
    double parseNumber() {
        const std::size_t start = at_;
        std::size_t i = at_;
        if (i < text_.size() && text_[i] == '-') {
            ++i;
        }
        if (!digitAt(i)) {
            fail("an unknown value");
        }
        // A leading zero stands alone: of "012" only the 0 is read, and the 12 left over is
        // refused by the caller.
        if (text_[i] == '0') {
            ++i;
        } else {
            while (digitAt(i)) {
                ++i;
            }
        }
        if (i < text_.size() && text_[i] == '.') {
            ++i;
            if (!digitAt(i)) {
                fail("a number ends in its point");
            }
            while (digitAt(i)) {
                ++i;
            }
        }
        if (i < text_.size() && (text_[i] == 'e' || text_[i] == 'E')) {
            ++i;
            if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) {
                ++i;
            }
            if (!digitAt(i)) {
                fail("a number's exponent has no digits");
            }
            while (digitAt(i)) {
                ++i;
            }
        }
        double number = 0;
        // The conversion must use exactly the characters scanned above; 1e400 fits the grammar but
        // not a double, and is refused here.
        const auto [end, status] = std::from_chars(text_.data() + start, text_.data() + i, number);
        if (status != std::errc() || end != text_.data() + i || !std::isfinite(number)) {
            fail("a number too large");
        }
        at_ = i;
        return number;
    }

    unsigned hex4() {
        if (at_ + 4 > text_.size()) {
            fail("a \\u escape is cut short");
        }
        unsigned code = 0;
        for (int k = 0; k < 4; ++k) {
            const char h = text_[at_++];
            code <<= 4;
            if (h >= '0' && h <= '9') {
                code |= unsigned(h - '0');
            } else if (h >= 'a' && h <= 'f') {
                code |= unsigned(h - 'a' + 10);
            } else if (h >= 'A' && h <= 'F') {
                code |= unsigned(h - 'A' + 10);
            } else {
                fail("a \\u escape is not hexadecimal");
            }
        }
        return code;
    }

    // Writes the code in one to four bytes, six bits in each byte after the first: 0xE9 becomes C3
    // A9. parseString has already ruled out lone surrogates, and its pairs reach 0x10FFFF at most,
    // so four bytes are enough.
    static void appendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Must be called with at_ on the opening quote, which it skips unchecked; it returns with at_
    // past the closing one.
    std::string parseString() {
        ++at_;  // the opening quote
        std::string out;
        for (;;) {
            if (at_ == text_.size()) {
                fail("a string is not closed");
            }
            const char c = text_[at_++];
            if (c == '"') {
                return out;
            }
            // The cast matters where char is signed: without it the bytes of UTF-8 text from 0x80
            // up would be negative and be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                fail("a string holds a control character");
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ == text_.size()) {
                fail("a string is not closed");
            }
            const char e = text_[at_++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned code = hex4();
                if (code >= 0xD800 && code < 0xDC00 && text_.substr(at_, 2) == "\\u") {
                    at_ += 2;
                    const unsigned low = hex4();
                    if (low < 0xDC00 || low >= 0xE000) {
                        fail("a \\u escape pairs a surrogate wrongly");
                    }
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xD800 && code < 0xE000) {
                    fail("a \\u escape pairs a surrogate wrongly");
                }
                appendUtf8(out, code);
                break;
            }
            default:
                fail(std::string("an unknown escape \\") + e);
            }
        }
    }

    std::string_view text_;
    // Never passes text_.size(), which the tests for the end with == rely on.
    std::size_t at_ = 0;
    std::size_t values_ = 0;
};

}  // namespace

// Goes through all members without stopping, so the last of a repeated name wins. The pointer
// leads into this value and lasts only as long as its members are left alone.
const JsonValue* JsonValue::member(std::string_view name) const {
    const JsonValue* found = nullptr;
    for (const JsonMember& m : members) {
        if (m.name == name) {
            found = &m.value;
        }
    }
    return found;
}

// Judges the value, not the spelling: 20, 20.0 and 2e1 all give 20, while 20.5 gives nothing. The
// range, both ends included, is checked before the cast, which is undefined for a double that long
// cannot hold.
std::optional<long> JsonValue::whole(long first, long last) const {
    if (type != Type::number || number != std::floor(number) || number < double(first) ||
        number > double(last)) {
        return std::nullopt;
    }
    return static_cast<long>(number);
}

JsonRead readJson(std::string_view text) {
    JsonRead read;
    if (text.size() > largestJsonBytes) {
        read.error = "it holds more than " + std::to_string(largestJsonBytes / (1024 * 1024)) +
                     " MiB of JSON";
        return read;
    }
    // Declared outside the try so that the handler can still ask it for the line.
    Parser parser(text);
    try {
        read.value = parser.document();
    } catch (const Fault& fault) {
        read.error = "line " + std::to_string(parser.line()) + ": " + fault.message;
    }
    return read;
}

}  // namespace picture_tools
