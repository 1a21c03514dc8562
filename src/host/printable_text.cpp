// Making outside text safe to print: a terminal acts on control bytes, and
// in UTF-8 also on the C1 controls U+0080 to U+009F, so all of them are
// written as escapes; everything else that decodes as UTF-8 stays readable.
#include "host/printable_text.h"

#include <algorithm>

namespace host {
namespace {

// The length of the well-formed, printable UTF-8 character at the start of
// text, or 0 when its first byte must be escaped.
std::size_t printableCharacter(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead >= 0x20 && lead < 0x7F) {
        return 1;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (next & 0x3F);
    }
    const bool wellFormed =
        value >= least && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
    // C1 controls, and the line and paragraph separators that split lines.
    const bool control = value < 0xA0 || value == 0x2028 || value == 0x2029;
    return wellFormed && !control ? length : 0;
}

}  // namespace

std::string printableText(std::string_view text, std::uint64_t wholeLength) {
    wholeLength = std::max<std::uint64_t>(wholeLength, text.size());
    const bool shortened = wholeLength > printableLimit;
    // A shortened text shows a little less, so that the note fits the room.
    const std::size_t shown = shortened ? printableLimit - 12 : text.size();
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
    if (shortened) {
        out += "... (" + std::to_string(wholeLength) + " bytes)";
    }
    return out;
}

}  // namespace host
