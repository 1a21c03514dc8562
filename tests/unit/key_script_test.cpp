// The key script grammar: every kind of token, the key words it stands
// for, comments and separators, and the errors with their line and token.
#include "host/play/key_script.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using host::KeyWord;
using host::play::parseKeyScript;
using host::play::ScriptError;
using host::play::ScriptEvent;
using Kind = ScriptEvent::Kind;

// Parses a script that a test expects to be valid. On a script error it records a non-fatal
// failure and returns an empty list, so the caller runs on: check the size before indexing into
// the result.
std::vector<ScriptEvent> events(std::string_view script) {
    auto parsed = parseKeyScript(script);
    if (const auto* error = std::get_if<ScriptError>(&parsed)) {
        ADD_FAILURE() << "script error at line " << error->line << " token '" << error->token
                      << "': " << error->message;
        return {};
    }
    return std::get<std::vector<ScriptEvent>>(parsed);
}

// Flattens the key events to text as "character,scan " in decimal, so a whole script compares as
// one string: "a" gives "97,30 ". The blank follows the last key too, which is why the expected
// strings end in one. An empty result can also come from a script error, but events() has then
// already failed the test.
std::string keyList(std::string_view script) {
    std::string out;
    for (const ScriptEvent& event : events(script)) {
        if (event.kind != Kind::key) {
            // An event of another kind leaves a mark instead of being skipped, so a stray pointer
            // or break event makes the comparison fail.
            out += "(not a key)";
            continue;
        }
        out += std::to_string(event.key.character) + "," + std::to_string(event.key.scan) + " ";
    }
    return out;
}

TEST(KeyScript, EachTokenGivesTheKeyWordOfAPc) {
    struct Case {
        const char* script;
        const char* keys;
    };
    // Each pair is the character code, then the scan code. Ctrl+C gives 3 because C is 67 and 67 -
    // 64 = 3, while the scan code stays that of the C key, 46. In "Alt++" the first plus joins and
    // the second is the key. Alt outranks the other modifiers: Alt+Shift+Ctrl+F1 gives the same
    // 0,104 as Alt+F1. Inside quotes ☺ has code 1 and so comes as 1,30, while Ç has no scan code
    // and comes as 128,0.
    const Case cases[] = {
        // Single characters.
        {"a", "97,30 "},
        {"M", "77,50 "},
        {"+", "43,13 "},
        {"=", "61,13 "},
        {"-", "45,12 "},
        {"é", "130,0 "},
        // Names.
        {"Enter", "13,28 "},
        {"Esc", "27,1 "},
        {"Space", "32,57 "},
        {"Tab", "9,15 "},
        {"Backspace", "8,14 "},
        {"Up Down Left Right", "224,72 224,80 224,75 224,77 "},
        {"Home End PgUp PgDn Ins Del", "224,71 224,79 224,73 224,81 224,82 224,83 "},
        {"F1 F10 F11 F12", "0,59 0,68 0,133 0,134 "},
        {"KP5", "0,76 "},
        // Combinations.
        {"Ctrl+Left", "224,115 "},
        {"Ctrl+C", "3,46 "},
        {"Ctrl+c", "3,46 "},
        {"Alt+X", "0,45 "},
        {"Shift+Tab", "0,15 "},
        {"Ctrl+2", "0,3 "},
        {"Alt+-", "0,130 "},
        {"Alt++", "0,131 "},
        {"Ctrl+Up", "224,141 "},
        {"Shift+a", "65,30 "},
        {"Shift+F1 Ctrl+F1 Alt+F1 Alt+F12", "0,84 0,94 0,104 0,140 "},
        {"Shift+KP5", "53,76 "},
        {"Ctrl+[ Ctrl+] Ctrl+\\", "27,26 29,27 28,43 "},
        {"Ctrl+Enter Ctrl+Backspace Alt+Enter", "10,28 127,14 0,28 "},
        {"Shift+Ctrl+Tab Ctrl+Shift+Tab", "0,148 0,148 "},
        {"Alt+Shift+Ctrl+F1", "0,104 "},
        {"Alt+#", "0,122 "},
        // Raw words.
        {"key:0,0", "0,0 "},
        {"key:255,255", "255,255 "},
        {"key:007,1", "7,1 "},
        // Text, typed character by character.
        {"\"ab\"", "97,30 98,48 "},
        {"\"A b\"", "65,30 32,57 98,48 "},
        {"\"\\\"\\\\\"", "34,40 92,43 "},
        {"\"#\"", "35,4 "},
        {"\"Ç☺\"", "128,0 1,30 "},
        {"\"\"", ""},
    };
    for (const Case& c : cases) {
        // All rows share one EXPECT line, so the trace is what names the failing script.
        SCOPED_TRACE(c.script);
        EXPECT_EQ(keyList(c.script), c.keys);
    }
}

TEST(KeyScript, BreaksAndSnapshotsAreEvents) {
    const std::vector<ScriptEvent> parsed =
        events("a Ctrl+Break snap:out.png Ctrl+Break:3 snap:dir/shot.raw");
    // Has to be an ASSERT: the lines below index up to 4, and the list is empty after a script
    // error.
    ASSERT_EQ(parsed.size(), 5u);
    EXPECT_EQ(parsed[0].kind, Kind::key);
    EXPECT_EQ(parsed[1].kind, Kind::breakAtWait);
    EXPECT_EQ(parsed[2].kind, Kind::snap);
    EXPECT_EQ(parsed[2].path, "out.png");
    EXPECT_EQ(parsed[3].kind, Kind::breakAfter);
    EXPECT_EQ(parsed[3].count, 3u);
    EXPECT_EQ(parsed[4].kind, Kind::snap);
    EXPECT_EQ(parsed[4].path, "dir/shot.raw");
    // The largest count still accepted. The error table below has 10000001, one more, which is
    // refused.
    const std::vector<ScriptEvent> longest = events("Ctrl+Break:10000000");
    ASSERT_EQ(longest.size(), 1u);
    EXPECT_EQ(longest[0].count, host::play::maxBreakCount);
}

TEST(KeyScript, BlanksTabsAndLineEndsSeparateTokens) {
    // The carriage return counts as a separator; otherwise it would stick to the b and make a bad
    // token of two characters.
    EXPECT_EQ(keyList("a\tb\r\nc  \n\n d"), "97,30 98,48 99,46 100,32 ");
    EXPECT_EQ(keyList(""), "");
    EXPECT_EQ(keyList(" \t\r\n"), "");
}

TEST(KeyScript, HashStartsACommentToTheEndOfTheLine) {
    // The # opens a comment only where a token could start. Here a blank comes before it; "a#b" is
    // one bad token in the error table below.
    EXPECT_EQ(keyList("a # b c\nd"), "97,30 100,32 ");
    // The quote inside the comment must not open a text, or the script would end in an unclosed
    // one.
    EXPECT_EQ(keyList("#Enter\n#\nEsc # \"unclosed"), "27,1 ");
    EXPECT_EQ(keyList("\"a # b\""), "97,30 32,57 35,4 32,57 98,48 ");
}

TEST(KeyScript, ErrorsNameTheLineAndTheToken) {
    struct Case {
        const char* script;
        std::uint64_t line;
        const char* token;
    };
    // Lines count from 1, and "\r\n" ends one line, not two. The token is expected whole, as
    // written: a quote closed too early takes what is stuck to it ("abc"d), but a text never runs
    // past its line end, so "abc stops there. The byte rows are malformed UTF-8: a cut sequence,
    // an overlong form and a surrogate. The € is well formed but has no code in the PC character
    // set. 4294967296 is 2^32, which must not wrap round in a 32-bit count.
    const Case cases[] = {
        {"Foo", 1, "Foo"},
        {"a\n\nbogus b", 3, "bogus"},
        {"# one\n# two\nEnter enter", 3, "enter"},
        {"a\r\nab", 2, "ab"},
        {"a#b", 1, "a#b"},
        // Text.
        {"\"abc", 1, "\"abc"},
        {"x\n\"abc\ndef\"", 2, "\"abc"},
        {"\"abc\"d", 1, "\"abc\"d"},
        {"\"a\\qb\"", 1, "\"a\\qb\""},
        {"\"a\\\"", 1, "\"a\\\""},
        {"\"€\"", 1, "\"€\""},
        {"\"\xFF\"", 1, "\"\xFF\""},
        {"\"a\xC3\"b\"", 1, "\"a\xC3\"b\""},
        {"\"\xC0\xAF\"", 1, "\"\xC0\xAF\""},
        {"\"\xED\xA0\x80\"", 1, "\"\xED\xA0\x80\""},
        {"€", 1, "€"},
        // Raw words.
        {"key:256,0", 1, "key:256,0"},
        {"key:1", 1, "key:1"},
        {"key:a,b", 1, "key:a,b"},
        {"key:1,2,3", 1, "key:1,2,3"},
        {"key:,5", 1, "key:,5"},
        {"key:-1,2", 1, "key:-1,2"},
        {"key:", 1, "key:"},
        // Breaks.
        {"Ctrl+Break:0", 1, "Ctrl+Break:0"},
        {"Ctrl+Break:", 1, "Ctrl+Break:"},
        {"Ctrl+Break:x", 1, "Ctrl+Break:x"},
        {"Ctrl+Break:10000001", 1, "Ctrl+Break:10000001"},
        {"Ctrl+Break:4294967296", 1, "Ctrl+Break:4294967296"},
        {"Alt+Break", 1, "Alt+Break"},
        // Snapshots.
        {"snap:out.bmp", 1, "snap:out.bmp"},
        {"snap:out", 1, "snap:out"},
        {"snap:", 1, "snap:"},
        // Combinations a PC does not give, or that make no sense.
        {"Ctrl+1", 1, "Ctrl+1"},
        {"Ctrl+=", 1, "Ctrl+="},
        {"Alt+KP5", 1, "Alt+KP5"},
        {"Ctrl+Alt+Del", 1, "Ctrl+Alt+Del"},
        {"Shift+", 1, "Shift+"},
        {"Ctrl+Ctrl+a", 1, "Ctrl+Ctrl+a"},
        {"Ctrl+é", 1, "Ctrl+é"},
        {"Ctrl+ab", 1, "Ctrl+ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Calls the parser directly, because events() would report the expected error as a test
        // failure.
        const auto parsed = parseKeyScript(c.script);
        const auto* error = std::get_if<ScriptError>(&parsed);
        // Ends the whole test, not just this row, since the pointer is dereferenced next.
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->line, c.line);
        EXPECT_EQ(error->token, c.token);
        // Only the presence of a message is checked, so its wording can change without touching
        // the table.
        EXPECT_FALSE(error->message.empty());
    }
}

TEST(KeyScript, PointerTokensArePointerEvents) {
    using host::pointer::Action;
    using P = host::pointer::PointerInput::Kind;
    // Rows fill these fields by position, so their order matters. For a wheel event only kind and
    // notches are compared; its action, x and y are fillers.
    struct Expected {
        P kind;
        Action action;
        int x, y, notches;
    };
    struct Case {
        const char* script;
        std::vector<Expected> events;
    };
    // A drag is one down followed by a move for each further point, all with the same action.
    // Leading zeros are decimal: 034 is 34, not octal 28.
    const Case cases[] = {
        {"click:0,0", {{P::down, Action::paint, 0, 0, 0}}},
        {"click:319,199", {{P::down, Action::paint, 319, 199, 0}}},
        {"erase:12,034", {{P::down, Action::erase, 12, 34, 0}}},
        {"pick:5,6", {{P::down, Action::pick, 5, 6, 0}}},
        {"wheel:3 wheel:-1000000 wheel:0",
         {{P::wheel, Action::paint, 0, 0, 3},
          {P::wheel, Action::paint, 0, 0, -1000000},
          {P::wheel, Action::paint, 0, 0, 0}}},
        {"drag:1,2", {{P::down, Action::paint, 1, 2, 0}}},
        {"drag:1,2;3,4;319,199",
         {{P::down, Action::paint, 1, 2, 0},
          {P::move, Action::paint, 3, 4, 0},
          {P::move, Action::paint, 319, 199, 0}}},
        {"erasedrag:9,8;7,6 a",
         {{P::down, Action::erase, 9, 8, 0}, {P::move, Action::erase, 7, 6, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::vector<ScriptEvent> parsed = events(c.script);
        // Only the erasedrag row ends in a key. It proves that the token after a drag is read as a
        // token of its own, and is dropped so that the sizes match.
        if (!parsed.empty() && parsed.back().kind == Kind::key) {
            parsed.pop_back();  // the key that shows where the drag ended
        }
        // Guards the loop, which indexes both lists with the same i.
        ASSERT_EQ(parsed.size(), c.events.size());
        for (std::size_t i = 0; i < parsed.size(); ++i) {
            EXPECT_EQ(parsed[i].kind, Kind::pointer);
            const host::pointer::PointerInput& input = parsed[i].pointer;
            EXPECT_EQ(input.kind, c.events[i].kind);
            if (input.kind == P::wheel) {
                EXPECT_EQ(input.notches, c.events[i].notches);
            } else {
                EXPECT_EQ(input.action, c.events[i].action);
                EXPECT_EQ(input.x, c.events[i].x);
                EXPECT_EQ(input.y, c.events[i].y);
            }
        }
    }
}

TEST(KeyScript, PointerTokenErrorsNameTheLineAndTheWholeToken) {
    struct Case {
        const char* script;
        std::uint64_t line;
        const char* token;
    };
    // Points must lie within 0 to 319 and 0 to 199, and wheel counts within a million either way,
    // with a minus sign allowed but no plus. When a point in the middle of a drag is bad, the
    // token still runs to its end, ";5,6" included. Ten digits are refused even though 0000000003
    // is only 3, whereas the three digits of 034 above pass.
    const Case cases[] = {
        {"click:320,0", 1, "click:320,0"},
        {"click:0,200", 1, "click:0,200"},
        {"click:-1,0", 1, "click:-1,0"},
        {"click:1", 1, "click:1"},
        {"click:1,2,3", 1, "click:1,2,3"},
        {"click:", 1, "click:"},
        {"click:,2", 1, "click:,2"},
        {"erase:a,b", 1, "erase:a,b"},
        {"pick:1,", 1, "pick:1,"},
        {"click:1,2;3,4", 1, "click:1,2;3,4"},
        {"wheel:", 1, "wheel:"},
        {"wheel:1000001", 1, "wheel:1000001"},
        {"wheel:-1000001", 1, "wheel:-1000001"},
        {"wheel:+1", 1, "wheel:+1"},
        {"wheel:1.5", 1, "wheel:1.5"},
        {"wheel:--1", 1, "wheel:--1"},
        {"a\ndrag:", 2, "drag:"},
        {"drag:1,2;", 1, "drag:1,2;"},
        {"drag:1,2;;3,4", 1, "drag:1,2;;3,4"},
        {"drag:;1,2", 1, "drag:;1,2"},
        {"drag:1,2;3", 1, "drag:1,2;3"},
        {"drag:1,2;3,4,5", 1, "drag:1,2;3,4,5"},
        {"drag:1,2;320,4;5,6", 1, "drag:1,2;320,4;5,6"},
        {"erasedrag:1,2;3,4;", 1, "erasedrag:1,2;3,4;"},
        {"drag:1,2;0000000003,4", 1, "drag:1,2;0000000003,4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const auto parsed = parseKeyScript(c.script);
        const auto* error = std::get_if<ScriptError>(&parsed);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->line, c.line);
        EXPECT_EQ(error->token, c.token);
        EXPECT_FALSE(error->message.empty());
    }
}

TEST(KeyScript, CharacterZeroCannotBeTyped) {
    // The lengths are given because a view made from a bare literal stops at the first zero: the
    // first script would turn into an unclosed text, an error for another reason, and the second
    // into an empty script, which is no error. A key word with character 0 can still be given as
    // key:0,0.
    for (const std::string_view script :
         {std::string_view("\"a\0\"", 4), std::string_view("\0", 1)}) {
        const auto parsed = parseKeyScript(script);
        ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed));
    }
}

}  // namespace
