// Line input: the prompt, the key loop of the line editor, the cursor mark
// while it waits, and "Redo from start" for a line that holds more than one
// value.
//
// Characters typed faster than they are echoed are gathered in a batch of
// up to 16 and put into the line together, so a burst costs one redraw of
// the line's tail per batch, not one per character.
#include "console/line_input/line_input.h"

#include "console/line_input/line_echo.h"
#include "console/line_input/line_editor.h"
#include "console/line_input/line_value.h"
#include "console/run/run_errors.h"

#include <array>
#include <cstddef>
#include <new>
#include <optional>

namespace console {

namespace {

constexpr std::size_t typedBatchLimit = 16;
constexpr std::string_view redoText = "Redo from start";

// The screen's control codes are not drawn as glyphs.
bool isControlCode(std::uint8_t code) {
    return code == 7 || (code >= 9 && code <= 13) || (code >= 28 && code <= 31);
}

// Writes text by the character rule alone, with no fit rule: it wraps at
// column 40 wherever it stands.
void writeCharacters(Screen& screen, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto code = static_cast<std::uint8_t>(text[i]);
        if (isControlCode(code)) {
            // A lone control code does what the screen's text output makes
            // of it; the program's own prompts hold none.
            screen.printText(text.substr(i, 1), false);
        } else {
            screen.writeCharacter(code);
        }
    }
}

// The cursor mark: the text colour exclusive-or'ed into the cell at the
// cursor, shown for as long as this object lives, so it also goes when the
// wait ends in a break.
class CursorMark {
public:
    CursorMark(Screen& screen, bool insertMode) : screen_(screen), lowerHalf_(insertMode) {
        screen_.toggleCursorMark(lowerHalf_);
    }
    ~CursorMark() { screen_.toggleCursorMark(lowerHalf_); }
    CursorMark(const CursorMark&) = delete;
    CursorMark& operator=(const CursorMark&) = delete;

private:
    Screen& screen_;
    bool lowerHalf_;
};

// One line being edited, from the first key to Enter.
class LineSession {
public:
    LineSession(Screen& screen, Keyboard& keyboard, RunControl& run, host::Host& host)
        : screen_(screen), keyboard_(keyboard), run_(run), host_(host), echo_(screen) {}

    // Edits until Enter and gives the typed line; the cursor is left on the
    // cell of the edit position.
    std::string edit();

private:
    void awaitKey();
    void putBatch();
    void showLine() { echo_.show(editor_.text(), editor_.position()); }

    Screen& screen_;
    Keyboard& keyboard_;
    RunControl& run_;
    host::Host& host_;
    LineEcho echo_;
    LineEditor editor_;
    std::array<char, typedBatchLimit> batch_{};
    std::size_t batchSize_ = 0;
};

void LineSession::awaitKey() {
    const CursorMark mark(screen_, editor_.insertMode());
    for (;;) {
        run_.checkInterrupt();
        if (keyboard_.keyWaiting()) {
            return;
        }
        host_.waitForInput(host::noWaitLimit);
    }
}

void LineSession::putBatch() {
    if (batchSize_ == 0) {
        return;
    }
    // A batch that does not fit is refused whole, with one bell.
    if (!editor_.type(std::string_view(batch_.data(), batchSize_))) {
        host_.bell();
    }
    batchSize_ = 0;
    showLine();
}

std::string LineSession::edit() {
    echo_.start();
    for (;;) {
        if (!keyboard_.keyWaiting()) {
            putBatch();
            awaitKey();
        }
        const std::optional<KeyCode> key = keyboard_.readKey();
        if (!key) {
            continue;
        }
        const LineAction action = lineAction(*key);
        switch (action) {
        case LineAction::type:
            if (batchSize_ == typedBatchLimit) {
                putBatch();
            }
            batch_[batchSize_++] = static_cast<char>(key->value);
            break;
        case LineAction::silent:
            break;
        case LineAction::bell:
            host_.bell();
            break;
        case LineAction::toggleFunctionKeys:
            putBatch();
            screen_.setFunctionKeyRow(!screen_.state().functionKeyRow);
            break;
        case LineAction::breakKey:
            putBatch();
            editor_.apply(action);
            echo_.moveTo(editor_.text().size());
            run_.breakRequest();
        case LineAction::enter:
            putBatch();
            editor_.apply(action);
            return editor_.text();
        default:
            putBatch();
            if (!editor_.apply(action)) {
                host_.bell();
            }
            showLine();
            break;
        }
    }
}

}  // namespace

std::string LineInput::inputLine(std::string_view prompt) {
    struct Editing {
        bool& flag;
        ~Editing() { flag = false; }
    } editing{editing_};
    editing_ = true;
    for (;;) {
        writeCharacters(screen_, prompt);
        LineSession session(screen_, keyboard_, run_, host_);
        const std::string line = session.edit();
        screen_.lineEnd();

        try {
            if (std::optional<std::string> value = convertLine(line)) {
                return std::move(*value);
            }
        } catch (const std::bad_alloc&) {
            screen_.lineEnd();
            writeCharacters(screen_, errorMessage(error::outOfStringSpace));
        }
        screen_.lineEnd();
        writeCharacters(screen_, redoText);
        screen_.lineEnd();
    }
}

}  // namespace console
