// Outside text quoted in a message: printable UTF-8 as it is, every byte a
// terminal would act on as \xNN, and a long text cut short with its length.
#include "host/tables/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::printableText;

TEST(PrintableText, EscapesWhatATerminalWouldActOn) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain text", "plain text"},
        {"", ""},
        {"tab\there", "tab\\x09here"},
        {"\x1b[2J", "\\x1b[2J"},
        {"del\x7f", "del\\x7f"},
        {"\xC2\x9B", "\\xc2\\x9b"},                // U+009B, a C1 control
        {"\xC2\xA0\xC3\xA9", "\xC2\xA0\xC3\xA9"},  // no-break space, é
        {"\xE2\x80\xA8", "\\xe2\\x80\\xa8"},       // the line separator
        {"\xC0\xAF", "\\xc0\\xaf"},                // an overlong '/'
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},       // a surrogate
        {"cut\xE2\x82", "cut\\xe2\\x82"},          // a character cut off
        {"\xF0\x9F\x99\x82", "\xF0\x9F\x99\x82"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printableText(c.text), c.shown) << c.shown;
    }
}

TEST(PrintableText, ShortensLongTextAndSaysItsLength) {
    EXPECT_EQ(printableText(std::string(host::printableLimit, 'a')),
              std::string(host::printableLimit, 'a'));
    const std::string shown = printableText(std::string(host::printableLimit + 1, 'a'));
    EXPECT_EQ(shown, std::string(host::printableLimit - 12, 'a') + "... (61 bytes)");
    // Only the start is at hand: the whole length is given.
    EXPECT_EQ(printableText("abc", 50'000'000), "abc... (50000000 bytes)");
    // No character is cut in half: é is two bytes.
    std::string accents;
    for (int i = 0; i < 40; ++i) {
        accents += "\xC3\xA9";
    }
    const std::string cut = printableText(accents);
    EXPECT_EQ(cut, accents.substr(0, host::printableLimit - 12) + "... (80 bytes)");
}

}  // namespace
