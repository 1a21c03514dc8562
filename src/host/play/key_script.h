// Key scripts: the play host's input. A script is read as a stream, one
// event at a time, in the same small memory whatever its size (an endless
// pipe, a quoted text of millions of characters): the reader holds one
// buffer of the script and at most the start of one token. A script file is
// first read through once just to check it (checkKeyScript), so that a
// typing mistake is reported before anything runs.
#pragma once

#include "host/host.h"
#include "host/play/script_input.h"
#include "host/pointer/pointer_translator.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace host::play {

struct ScriptEvent {
    enum class Kind {
        key,          // a key word typed
        snap,         // write the screen to path at the next key wait
        breakAtWait,  // Ctrl+Break: at the next key wait's statement check
        breakAfter,   // Ctrl+Break:N: at the N-th statement check
        pointer,      // a pointer event: typed as keys at the next key wait
    };
    Kind kind = Kind::key;
    KeyWord key;
    std::string path;               // for snap
    unsigned count = 0;             // for breakAfter, 1 to maxBreakCount
    pointer::PointerInput pointer;  // for pointer
};

// Ctrl+Break:N counts statement checks, a few million a second at a key
// wait; past this a script would only spin for seconds.
inline constexpr unsigned maxBreakCount = 10'000'000;
// wheel:N turns at most this many notches either way (a million keys).
inline constexpr int maxWheelNotches = 1'000'000;
// A snapshot path that the system could not open anyway is refused.
inline constexpr std::size_t maxSnapshotPath = 4095;
// How much of a bad token an error keeps (the message shows less).
inline constexpr std::size_t keptTokenBytes = 256;

struct ScriptError {
    // The line of the token (a script's lines cannot outnumber its bytes,
    // so 64 bits cannot run out).
    std::uint64_t line = 0;
    std::string token;              // as written, at most keptTokenBytes of it
    std::uint64_t tokenLength = 0;  // the whole token's length in bytes
    std::string message;            // what is wrong with it
    bool unreadable = false;        // the script could not be read (message says why)
};

// The one line that reports the error on standard error.
std::string describeScriptError(const ScriptError& error, std::string_view scriptName);

// Where the play host's events come from: a key script being read, or a
// list of events made in memory (tests, benchmarks).
class ScriptEvents {
public:
    enum class Outcome {
        event,        // the next event
        end,          // the script is done
        error,        // it has an error here (the reader says which)
        interrupted,  // a signal came while the script was read
    };
    virtual ~ScriptEvents() = default;
    // The next outcome; it may wait for the script to come.
    virtual Outcome next(ScriptEvent& event) = 0;
    // Would next() give its outcome without waiting for the script (which
    // a writer may still be putting into a pipe)?
    virtual bool ready() = 0;
    // Waits until it would, or limit has passed.
    virtual void wait(std::chrono::milliseconds limit) = 0;
};

class EventList final : public ScriptEvents {
public:
    explicit EventList(std::vector<ScriptEvent> events) : events_(std::move(events)) {}
    Outcome next(ScriptEvent& event) override;
    bool ready() override { return true; }
    void wait(std::chrono::milliseconds) override {}

private:
    std::vector<ScriptEvent> events_;
    std::size_t next_ = 0;
};

class KeyScriptReader final : public ScriptEvents {
public:
    explicit KeyScriptReader(ScriptInput& input) : input_(input) {}
    KeyScriptReader(const KeyScriptReader&) = delete;
    KeyScriptReader& operator=(const KeyScriptReader&) = delete;

    // After an error, an interruption or the end, every later call gives
    // the same outcome again.
    Outcome next(ScriptEvent& event) override;
    // Takes in what the input has for now, without waiting, and says
    // whether the next event (or the end) is all there.
    bool ready() override;
    void wait(std::chrono::milliseconds limit) override { input_.wait(limit); }
    // Did next() give Outcome::error? Then error() says what it was.
    bool hasError() const { return final_ == Outcome::error; }
    const ScriptError& error() const { return error_; }

private:
    class Stop {};  // the input failed or was interrupted: unwinds a token

    int peek();  // the next byte, or -1 at the end of the script
    void take();
    void refill();
    // Appends what one read gives to the bytes not yet parsed, and says
    // what the read gave; nothing when those bytes fill the buffer.
    std::optional<ScriptInput::Status> readMore();
    // Do the bytes not yet parsed hold the whole of the next event?
    bool holdsNextEvent() const;
    // The token so far, kept for its error message.
    void echo(char c);
    Outcome fail(std::string message);

    Outcome startToken(ScriptEvent& event);
    Outcome textCharacter(ScriptEvent& event);
    Outcome closeText();
    Outcome badText(std::string message);
    Outcome word(ScriptEvent& event);
    // One point of a drag, up to its ; or the token's end.
    Outcome dragPoint(ScriptEvent& event);
    // A fault inside a bare token: the rest of it is read for the message.
    Outcome badWord(std::string message);

    ScriptInput& input_;
    std::array<char, 65536> buffer_{};
    std::size_t at_ = 0;
    std::size_t size_ = 0;
    bool inputEnded_ = false;
    std::uint64_t line_ = 1;
    std::uint64_t tokenLine_ = 1;
    std::string token_;
    std::uint64_t tokenLength_ = 0;
    bool inText_ = false;       // between the quotes of a text token
    bool inDrag_ = false;       // between the points of a drag token
    bool dragStarted_ = false;  // its first point was handed out
    pointer::Action dragAction_ = pointer::Action::paint;
    Outcome final_ = Outcome::event;  // event: not ended yet
    ScriptError error_;
};

// Reads the whole script once and gives its first error, if any: events
// end, error (the reader's error is copied to error) or interrupted.
ScriptEvents::Outcome checkKeyScript(ScriptInput& input, ScriptError& error);

using ParsedScript = std::variant<std::vector<ScriptEvent>, ScriptError>;

// A whole script in memory, as a list of events or its first error.
ParsedScript parseKeyScript(std::string_view text);

}  // namespace host::play
