// Random keys for the line editor, twice: straight into the edit buffer,
// where the line must never pass 255 characters nor the edit position its
// end; and through the whole of line input on a screen, from any start
// cell, where the echo must never step off the screen (that would end the
// run with "Illegal function call") and nothing may crash or hang.
#include "console/console.h"
#include "console/line_input/line_editor.h"
#include "console/line_input/line_value.h"
#include "fuzz_checks.h"
#include "support/queue_host.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using fuzzing::require;

using console::KeyCode;
using console::LineAction;

// Two bytes a key: the low bits of the first choose the kind, the second is
// the character or scan code.
KeyCode keyCode(std::uint8_t kind, std::uint8_t value) {
    switch (kind % 4) {
    case 0:
    case 1:
        return {KeyCode::Kind::character, value};
    case 2:
        return {KeyCode::Kind::extended, value};
    default:
        return {KeyCode::Kind::breakWord, 0};
    }
}

bool leavesInsertModeAlone(LineAction action) {
    switch (action) {
    case LineAction::backspace:
    case LineAction::deleteCharacter:
    case LineAction::tab:
    case LineAction::toggleFunctionKeys:
    case LineAction::silent:
    case LineAction::bell:
    case LineAction::type:
        return true;
    default:
        return false;
    }
}

void fuzzEditBuffer(const std::uint8_t* data, std::size_t size) {
    console::LineEditor editor;
    std::string batch;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const LineAction action = console::lineAction(keyCode(data[i], data[i + 1]));
        if (action == LineAction::type) {
            if (batch.size() == 16) {
                editor.type(batch);
                batch.clear();
            }
            batch += static_cast<char>(data[i + 1]);
            continue;
        }
        const std::string before = editor.text();
        if (!batch.empty()) {
            const bool fits = editor.type(batch);
            require(fits || editor.text() == before);
            batch.clear();
        }
        const bool insertBefore = editor.insertMode();
        editor.apply(action);
        require(editor.text().size() <= console::maxLineLength);
        require(editor.position() <= editor.text().size());
        if (leavesInsertModeAlone(action)) {
            require(editor.insertMode() == insertBefore);
        } else if (action == LineAction::toggleInsert) {
            require(editor.insertMode() != insertBefore);
        } else {
            require(!editor.insertMode());
        }
        if (action == LineAction::deleteLine) {
            require(editor.text().empty() && editor.position() == 0);
        }
        if (const auto value = console::convertLine(editor.text())) {
            require(value->size() <= editor.text().size());
        }
    }
}

void fuzzLineInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return;
    }
    const int row = data[0] % 25 + 1;
    const int column = data[1] % 40 + 1;
    const std::string prompt(data[2] % 48, 'P');
    testing_support::QueueHost host(data + 3, size - 3);
    host.stopWhenEmpty = true;
    console::Console console(host);
    console.screen.setGraphicsMode();
    console.screen.locate(row, column);
    try {
        for (;;) {
            const std::string value = console.lineInput.inputLine(prompt);
            require(value.size() <= console::maxLineLength);
            const console::ScreenState& state = console.screen.state();
            require(state.cursorRow >= 1 && state.cursorRow <= 25);
            require(state.cursorColumn >= 1 && state.cursorColumn <= 41);
        }
    } catch (const console::RunEnd& end) {
        require(end.reason == console::EndReason::breakRequest ||
                end.reason == console::EndReason::hostStopped);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzEditBuffer(data, size);
    fuzzLineInput(data, size);
    return 0;
}
