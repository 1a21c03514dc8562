// Making outside text safe to print: a terminal acts on control bytes, and
// in UTF-8 also on the C1 controls U+0080 to U+009F, so all of them are
// written as escapes; everything else that decodes as UTF-8 stays readable.
#include "host/tables/printable_text.h"

#include "host/tables/cp437.h"

#include <algorithm>
#include <optional>

namespace host {
namespace {

// The length of the well-formed, printable UTF-8 character at the start of
// text, or 0 when its first byte must be escaped.
std::size_t printableCharacter(std::string_view text) {
    std::size_t end = 0;
    const std::optional<char32_t> value = decodeUtf8(text, end);
    // Control bytes and DEL, the C1 controls, and the line and paragraph
    // separators that split lines.
    const bool control = !value || *value < 0x20 || (*value >= 0x7F && *value < 0xA0) ||
                         *value == 0x2028 || *value == 0x2029;
    return control ? 0 : end;
}

// The first shown bytes of text, escaped, never a character cut in half.
std::string escaped(std::string_view text, std::size_t shown) {
    std::string out;
    std::size_t at = 0;
    while (at < std::min(shown, text.size())) {
        const std::size_t length = printableCharacter(text.substr(at));
        if (length == 0) {
            static constexpr char digits[] = "0123456789abcdef";
            const auto byte = static_cast<unsigned char>(text[at]);
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
            ++at;
            continue;
        }
        if (at + length > shown) {
            break;  // no character cut in half
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

}  // namespace

std::string printableName(std::string_view name) {
    return escaped(name, name.size());
}

std::string printableText(std::string_view text, std::uint64_t wholeLength) {
    wholeLength = std::max<std::uint64_t>(wholeLength, text.size());
    const bool shortened = wholeLength > printableLimit;
    // A shortened text shows a little less, so that the note fits the room.
    std::string out = escaped(text, shortened ? printableLimit - 12 : text.size());
    if (shortened) {
        out += "... (" + std::to_string(wholeLength) + " bytes)";
    }
    return out;
}

}  // namespace host
