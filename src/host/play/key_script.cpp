// Reading a key script a token at a time. Bytes come in one buffer at a
// time; a bare token is held only as long as the longest token there is
// (a snapshot path), and a quoted text is handed out character by
// character as it is read, so nothing a script holds makes the reader
// grow. What a bare token means is script_words.cpp's.
#include "host/play/key_script.h"

#include "host/play/script_words.h"
#include "host/tables/cp437.h"
#include "host/tables/pc_keyboard.h"
#include "host/tables/printable_text.h"

#include <cstring>
#include <optional>

namespace host::play {
namespace {

bool isSeparator(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// No bare token is longer than "snap:" and the longest snapshot path.
constexpr std::size_t longestWord = 5 + maxSnapshotPath;

}  // namespace

std::string describeScriptError(const ScriptError& error, std::string_view scriptName) {
    const std::string name(scriptName);
    if (error.unreadable) {
        if (error.line <= 1) {
            return "zebo: cannot read the key script " + name + ": " + error.message;
        }
        return "zebo: cannot read the key script " + name + " past line " +
               std::to_string(error.line) + ": " + error.message;
    }
    return "zebo: " + name + ":" + std::to_string(error.line) + ": " +
           printableText(error.token, error.tokenLength) + ": " + error.message;
}

ScriptEvents::Outcome EventList::next(ScriptEvent& event) {
    if (next_ >= events_.size()) {
        return Outcome::end;
    }
    event = events_[next_++];
    return Outcome::event;
}

int KeyScriptReader::peek() {
    if (at_ == size_) {
        refill();
    }
    return at_ < size_ ? static_cast<unsigned char>(buffer_[at_]) : -1;
}

void KeyScriptReader::take() {
    ++at_;
}

void KeyScriptReader::refill() {
    at_ = 0;
    size_ = 0;
    if (inputEnded_) {
        return;
    }
    const std::optional<ScriptInput::Status> status = readMore();
    if (status == ScriptInput::Status::failed) {
        error_ = ScriptError{line_, {}, 0, input_.failure(), true};
        final_ = Outcome::error;
        throw Stop{};
    }
    if (status == ScriptInput::Status::interrupted) {
        final_ = Outcome::interrupted;
        throw Stop{};
    }
}

std::optional<ScriptInput::Status> KeyScriptReader::readMore() {
    if (at_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + at_, size_ - at_);
        size_ -= at_;
        at_ = 0;
    }
    if (size_ == buffer_.size()) {
        return std::nullopt;  // a buffer of one token: the parser takes it as it comes
    }
    const ScriptInput::Result result = input_.read(buffer_.data() + size_, buffer_.size() - size_);
    if (result.status == ScriptInput::Status::data) {
        size_ += result.size;
    } else if (result.status == ScriptInput::Status::end) {
        inputEnded_ = true;
    }
    return result.status;
}

bool KeyScriptReader::holdsNextEvent() const {
    std::size_t i = at_;
    if (inText_) {
        return i < size_;
    }
    if (inDrag_) {
        // The next point is all there once its ; or the token's end is.
        while (i < size_ && !isSeparator(buffer_[i]) && buffer_[i] != ';') {
            ++i;
        }
        return i < size_;
    }
    for (;;) {
        while (i < size_ && isSeparator(buffer_[i])) {
            ++i;
        }
        if (i == size_) {
            return false;
        }
        if (buffer_[i] == '#') {
            while (i < size_ && buffer_[i] != '\n') {
                ++i;
            }
            if (i == size_) {
                return false;
            }
            continue;
        }
        if (buffer_[i] == '"') {
            return i + 1 < size_;
        }
        while (i < size_ && !isSeparator(buffer_[i])) {
            ++i;
        }
        return i < size_;
    }
}

bool KeyScriptReader::ready() {
    for (;;) {
        if (final_ != Outcome::event || inputEnded_ || holdsNextEvent()) {
            return true;
        }
        if (!input_.ready()) {
            return false;  // nothing for now
        }
        if (readMore() != ScriptInput::Status::data) {
            // The read ended the script, failed or was interrupted (the
            // parser meets the same when it reads on), or one token fills
            // the buffer: the parser finds it at once.
            return true;
        }
    }
}

void KeyScriptReader::echo(char c) {
    if (token_.size() <= longestWord) {
        token_.push_back(c);
    }
    ++tokenLength_;
}

ScriptEvents::Outcome KeyScriptReader::fail(std::string message) {
    error_ = ScriptError{tokenLine_, token_.substr(0, keptTokenBytes), tokenLength_,
                         std::move(message), false};
    final_ = Outcome::error;
    return final_;
}

ScriptEvents::Outcome KeyScriptReader::next(ScriptEvent& event) {
    if (final_ != Outcome::event) {
        return final_;
    }
    try {
        if (inDrag_) {
            return dragPoint(event);
        }
        if (inText_) {
            const Outcome outcome = textCharacter(event);
            if (outcome != Outcome::end) {
                return outcome;
            }
        }
        return startToken(event);
    } catch (const Stop&) {
        return final_;
    }
}

ScriptEvents::Outcome KeyScriptReader::startToken(ScriptEvent& event) {
    for (;;) {
        int c = peek();
        while (c >= 0 && isSeparator(c)) {
            if (c == '\n') {
                ++line_;
            }
            take();
            c = peek();
        }
        if (c < 0) {
            final_ = Outcome::end;
            return final_;
        }
        tokenLine_ = line_;
        token_.clear();
        tokenLength_ = 0;
        if (c == '#') {
            // A comment runs to the line end, which the loop above counts.
            while ((c = peek()) >= 0 && c != '\n') {
                take();
            }
            continue;
        }
        if (c == '"') {
            echo('"');
            take();
            inText_ = true;
            const Outcome outcome = textCharacter(event);
            if (outcome != Outcome::end) {
                return outcome;
            }
            continue;  // an empty text types nothing
        }
        return word(event);
    }
}

// The next character of a quoted text, as its key; Outcome::end when the
// text closed with nothing more to type. \" and \\ stand for a quote and
// a backslash, and the text stays on one line.
ScriptEvents::Outcome KeyScriptReader::textCharacter(ScriptEvent& event) {
    int c = peek();
    if (c < 0 || c == '\n' || c == '\r') {
        inText_ = false;
        return fail("text without its closing quote");
    }
    echo(static_cast<char>(c));
    take();
    if (c == '"') {
        inText_ = false;
        return closeText();
    }
    std::uint8_t code = 0;
    if (c == '\\') {
        const int escaped = peek();
        if (escaped != '"' && escaped != '\\') {
            return badText("a backslash in text stands only before \" or \\");
        }
        echo(static_cast<char>(escaped));
        take();
        code = static_cast<std::uint8_t>(escaped);
    } else {
        // The character's bytes, one more continuation byte at a time
        // until they decode: a malformed character ends where a byte
        // cannot continue it, and the rest of the token follows as ever.
        char bytes[4] = {static_cast<char>(c)};
        std::optional<char32_t> value;
        for (std::size_t count = 1;; ++count) {
            std::size_t decoded = 0;
            value = decodeUtf8(std::string_view(bytes, count), decoded);
            if (value) {
                break;
            }
            const int next = peek();
            if (count == sizeof bytes || next < 0 || (next & 0xC0) != 0x80) {
                return badText("text that is not UTF-8");
            }
            echo(static_cast<char>(next));
            take();
            bytes[count] = static_cast<char>(next);
        }
        const std::optional<std::uint8_t> cp437 = cp437FromUnicode(*value);
        if (!cp437) {
            return badText("a character without a code page 437 code");
        }
        code = *cp437;
    }
    if (code == 0) {
        return badText("character 0 cannot be typed");
    }
    event = ScriptEvent{};
    event.key = characterKeyWord(code);
    return Outcome::event;
}

// After the closing quote the token must end: "abc"d is one bad token.
ScriptEvents::Outcome KeyScriptReader::closeText() {
    bool more = false;
    for (int c = peek(); c >= 0 && !isSeparator(c); c = peek()) {
        echo(static_cast<char>(c));
        take();
        more = true;
    }
    if (more) {
        return fail("text must be followed by a blank or a line end");
    }
    return Outcome::end;
}

// A fault inside a text: the error names the whole token, so the rest of
// it (to its closing quote and the next separator) is read first.
ScriptEvents::Outcome KeyScriptReader::badText(std::string message) {
    for (int c = peek(); c >= 0 && c != '\n' && c != '\r'; c = peek()) {
        echo(static_cast<char>(c));
        take();
        if (c == '\\') {
            const int escaped = peek();
            if (escaped == '"' || escaped == '\\') {
                echo(static_cast<char>(escaped));
                take();
            }
        } else if (c == '"') {
            for (c = peek(); c >= 0 && !isSeparator(c); c = peek()) {
                echo(static_cast<char>(c));
                take();
            }
            break;
        }
    }
    inText_ = false;
    return fail(std::move(message));
}

ScriptEvents::Outcome KeyScriptReader::word(ScriptEvent& event) {
    for (int c = peek(); c >= 0 && !isSeparator(c); c = peek()) {
        echo(static_cast<char>(c));
        take();
        // A drag can be any number of points long: it is handed out one
        // point at a time, as a text is one character at a time.
        if (c == ':' && (token_ == "drag:" || token_ == "erasedrag:")) {
            inDrag_ = true;
            dragStarted_ = false;
            dragAction_ = token_ == "drag:" ? pointer::Action::paint : pointer::Action::erase;
            return dragPoint(event);
        }
    }
    if (tokenLength_ > longestWord) {
        return fail("longer than any key name, command or snapshot path");
    }
    std::string problem;
    if (!wordEvent(token_, event, problem)) {
        return fail(std::move(problem));
    }
    return Outcome::event;
}

ScriptEvents::Outcome KeyScriptReader::dragPoint(ScriptEvent& event) {
    // "319,199" is the longest point; anything longer is wrong anyway.
    constexpr std::size_t longestPoint = 7;
    std::string point;
    int c = peek();
    for (; c >= 0 && !isSeparator(c) && c != ';'; c = peek()) {
        echo(static_cast<char>(c));
        take();
        if (point.size() <= longestPoint) {
            point.push_back(static_cast<char>(c));
        }
    }
    const bool more = c == ';';
    if (more) {
        echo(';');
        take();
    }
    int x = 0;
    int y = 0;
    if (point.size() > longestPoint || !screenPoint(point, x, y)) {
        return badWord(std::string(badDragText));
    }
    inDrag_ = more;
    event = ScriptEvent{};
    event.kind = ScriptEvent::Kind::pointer;
    event.pointer = {
        dragStarted_ ? pointer::PointerInput::Kind::move : pointer::PointerInput::Kind::down,
        dragAction_, x, y, 0};
    dragStarted_ = true;
    return Outcome::event;
}

ScriptEvents::Outcome KeyScriptReader::badWord(std::string message) {
    for (int c = peek(); c >= 0 && !isSeparator(c); c = peek()) {
        echo(static_cast<char>(c));
        take();
    }
    inDrag_ = false;
    return fail(std::move(message));
}

ScriptEvents::Outcome checkKeyScript(ScriptInput& input, ScriptError& error) {
    KeyScriptReader reader(input);
    ScriptEvent event;
    for (;;) {
        const ScriptEvents::Outcome outcome = reader.next(event);
        if (outcome == ScriptEvents::Outcome::event) {
            continue;
        }
        if (outcome == ScriptEvents::Outcome::error) {
            error = reader.error();
        }
        return outcome;
    }
}

ParsedScript parseKeyScript(std::string_view text) {
    TextInput input(text);
    KeyScriptReader reader(input);
    std::vector<ScriptEvent> events;
    ScriptEvent event;
    for (;;) {
        switch (reader.next(event)) {
        case ScriptEvents::Outcome::event:
            events.push_back(event);
            break;
        case ScriptEvents::Outcome::error:
            return reader.error();
        case ScriptEvents::Outcome::end:
        case ScriptEvents::Outcome::interrupted:
            return events;
        }
    }
}

}  // namespace host::play
