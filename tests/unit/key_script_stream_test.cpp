// A key script is read as a stream: events come out while the script is
// still coming in, the reader never holds more than a buffer of it (an
// endless script, a quoted text of millions of characters), a fault found
// part way stops it there, and an error message shows a hostile token
// harmlessly.
#include "host/play/key_script.h"
#include "host/play/script_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using host::play::describeScriptError;
using host::play::KeyScriptReader;
using host::play::ScriptError;
using host::play::ScriptEvent;
using host::play::ScriptInput;
using Outcome = host::play::ScriptEvents::Outcome;

// A script made as it is read: head, then body repeated until `total` bytes
// have gone out (or for ever), then tail. Counts what it handed out.
class MadeScript final : public ScriptInput {
public:
    MadeScript(std::string head, std::string body, std::uint64_t total, std::string tail = {})
        : head_(std::move(head)), body_(std::move(body)), total_(total), tail_(std::move(tail)) {}

    Result read(char* buffer, std::size_t capacity) override {
        std::size_t size = 0;
        while (size < capacity) {
            const std::uint64_t at = given_ + size;
            char c = 0;
            if (at < head_.size()) {
                c = head_[at];
            } else if (at < head_.size() + total_) {
                c = body_[(at - head_.size()) % body_.size()];
            } else if (at < head_.size() + total_ + tail_.size()) {
                c = tail_[at - head_.size() - total_];
            } else {
                break;
            }
            buffer[size++] = c;
        }
        given_ += size;
        return {size == 0 ? Status::end : Status::data, size};
    }
    std::string failure() const override { return {}; }
    std::uint64_t given() const { return given_; }

    static constexpr std::uint64_t endless = UINT64_MAX / 2;

private:
    std::string head_;
    std::string body_;
    std::uint64_t total_;
    std::string tail_;
    std::uint64_t given_ = 0;
};

// No more than one buffer of the script is read ahead of the events.
constexpr std::uint64_t readAhead = 65536;

TEST(KeyScriptStream, EventsOfAnEndlessScriptComeAsItIsRead) {
    MadeScript script("", "Right Left\n", MadeScript::endless);
    KeyScriptReader reader(script);
    ScriptEvent event;
    constexpr int keys = 200000;
    for (int i = 0; i < keys; ++i) {
        ASSERT_EQ(reader.next(event), Outcome::event);
        ASSERT_EQ(event.key.scan, i % 2 == 0 ? 77 : 75);
    }
    // 200000 keys are 100000 lines of 11 bytes.
    EXPECT_LE(script.given(), keys / 2 * 11 + readAhead);
}

TEST(KeyScriptStream, AQuotedTextIsTypedAsItIsRead) {
    // A text of 5 million characters that never closes (the benchmark
    // reads one of 50 million).
    MadeScript script("\"", "ab", 5'000'000);
    KeyScriptReader reader(script);
    ScriptEvent event;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(reader.next(event), Outcome::event);
        EXPECT_EQ(event.key.character, i % 2 == 0 ? 'a' : 'b');
    }
    EXPECT_LE(script.given(), 1000 + readAhead);
    // Its end without the closing quote is an error, found when it comes.
    std::uint64_t typed = 1000;
    Outcome outcome;
    while ((outcome = reader.next(event)) == Outcome::event) {
        ++typed;
    }
    ASSERT_EQ(outcome, Outcome::error);
    EXPECT_EQ(typed, 5'000'000u);
    const ScriptError& error = reader.error();
    EXPECT_EQ(error.line, 1u);
    EXPECT_EQ(error.tokenLength, 5'000'001u);
    EXPECT_LE(error.token.size(), host::play::keptTokenBytes);
    EXPECT_EQ(error.token.substr(0, 5), "\"abab");
    // It stays stopped there.
    EXPECT_EQ(reader.next(event), Outcome::error);
}

TEST(KeyScriptStream, ADragIsHandedOutPointByPointAsItIsRead) {
    // A drag of a million points, and a bad end found when it comes.
    MadeScript script("drag:0,0", ";319,199", 8'000'000, ";");
    KeyScriptReader reader(script);
    ScriptEvent event;
    ASSERT_EQ(reader.next(event), Outcome::event);
    EXPECT_EQ(event.pointer.kind, host::pointer::PointerInput::Kind::down);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(reader.next(event), Outcome::event);
        EXPECT_EQ(event.pointer.kind, host::pointer::PointerInput::Kind::move);
        EXPECT_EQ(event.pointer.x, 319);
        EXPECT_EQ(event.pointer.y, 199);
    }
    EXPECT_LE(script.given(), 8 + 1000 * 8 + readAhead);
    std::uint64_t points = 1001;
    Outcome outcome;
    while ((outcome = reader.next(event)) == Outcome::event) {
        ++points;
    }
    ASSERT_EQ(outcome, Outcome::error);
    EXPECT_EQ(points, 1'000'001u);
    EXPECT_EQ(reader.error().tokenLength, 8'000'009u);
    EXPECT_LE(reader.error().token.size(), host::play::keptTokenBytes);
    EXPECT_EQ(reader.error().token.substr(0, 12), "drag:0,0;319");
}

TEST(KeyScriptStream, AHugeBareTokenIsAnErrorWithoutBeingHeld) {
    MadeScript script("Up\n\n", "x", 5'000'000, " Down");
    KeyScriptReader reader(script);
    ScriptEvent event;
    ASSERT_EQ(reader.next(event), Outcome::event);
    ASSERT_EQ(reader.next(event), Outcome::error);
    const ScriptError& error = reader.error();
    EXPECT_EQ(error.line, 3u);
    EXPECT_EQ(error.tokenLength, 5'000'000u);
    EXPECT_LE(error.token.size(), host::play::keptTokenBytes);
    EXPECT_LE(script.given(), 5'000'000 + 4 + readAhead);
}

TEST(KeyScriptStream, EventsBeforeAnErrorComeAndNothingAfterIt) {
    MadeScript script("a b\n\"cd\" bogus e f", " ", 0);
    KeyScriptReader reader(script);
    ScriptEvent event;
    std::string typed;
    while (reader.next(event) == Outcome::event) {
        typed += static_cast<char>(event.key.character);
    }
    EXPECT_EQ(typed, "abcd");
    EXPECT_TRUE(reader.hasError());
    EXPECT_EQ(reader.error().token, "bogus");
    EXPECT_EQ(reader.error().line, 2u);
}

TEST(KeyScriptStream, AReadFailureIsAnErrorAndAnInterruptionStops) {
    class Failing final : public ScriptInput {
    public:
        explicit Failing(Status status) : status_(status) {}
        Result read(char* buffer, std::size_t) override {
            if (calls_++ == 0) {
                std::memcpy(buffer, "Up\nDown\n", 8);
                return {Status::data, 8};
            }
            return {status_, 0};
        }
        std::string failure() const override { return "Input/output error"; }

    private:
        Status status_;
        int calls_ = 0;
    };
    for (const auto status : {ScriptInput::Status::failed, ScriptInput::Status::interrupted}) {
        Failing input(status);
        KeyScriptReader reader(input);
        ScriptEvent event;
        ASSERT_EQ(reader.next(event), Outcome::event);
        ASSERT_EQ(reader.next(event), Outcome::event);
        const Outcome expected =
            status == ScriptInput::Status::failed ? Outcome::error : Outcome::interrupted;
        EXPECT_EQ(reader.next(event), expected);
        EXPECT_EQ(reader.next(event), expected);
        if (status == ScriptInput::Status::failed) {
            EXPECT_TRUE(reader.error().unreadable);
            EXPECT_EQ(describeScriptError(reader.error(), "keys.txt"),
                      "zebo: cannot read the key script keys.txt past line 3: Input/output error");
        }
    }
}

TEST(KeyScriptStream, MessagesShowHostileTokensHarmlessly) {
    struct Case {
        std::string script;
        std::string message;  // what the message begins with
    };
    const Case cases[] = {
        // A terminal title sequence and a bell in a bad token.
        {"\x1b]0;owned\a", "zebo: s:1: \\x1b]0;owned\\x07: "},
        // A C1 control (CSI) in UTF-8, and a byte that is not UTF-8.
        {"x\xC2\x9B"
         "2J\xFF",
         "zebo: s:1: x\\xc2\\x9b2J\\xff: "},
        // Readable text stays readable.
        {"Größe", "zebo: s:1: Größe: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const auto parsed = host::play::parseKeyScript(c.script);
        const auto* error = std::get_if<ScriptError>(&parsed);
        ASSERT_NE(error, nullptr);
        const std::string message = describeScriptError(*error, "s");
        EXPECT_EQ(message.substr(0, c.message.size()), c.message);
        EXPECT_EQ(message.find('\x1b'), std::string::npos);
    }
    // A long token is shortened, and says how long it was.
    const auto parsed = host::play::parseKeyScript(std::string(3000, 'q'));
    const std::string message = describeScriptError(std::get<ScriptError>(parsed), "s");
    EXPECT_NE(message.find("... (3000 bytes): "), std::string::npos) << message;
    EXPECT_LT(message.size(), 200u);
}

}  // namespace
