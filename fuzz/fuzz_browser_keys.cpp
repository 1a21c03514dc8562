// Random key events for the page's key translation: whatever code, key
// text and modifiers a browser (or a page's own script) hands over, the
// translation must not crash, and a key word it gives must be one the
// program can be handed: a character of code page 437 or a word from the
// PC keyboard table.
#include "fuzz_checks.h"
#include "host/web/browser_keys.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using fuzzing::require;

}  // namespace

// The first byte gives the flags, the next the length of the code; the
// code, then the key text, follow.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const unsigned flags = data[0];
    const std::size_t codeLength = std::min<std::size_t>(data[1], size - 2);
    const auto* text = reinterpret_cast<const char*>(data + 2);
    host::web::BrowserKeyEvent event;
    event.code = std::string_view(text, codeLength);
    event.key = std::string_view(text + codeLength, size - 2 - codeLength);
    event.modifiers = {(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0};
    event.altGraph = (flags & 8) != 0;
    event.numLock = (flags & 16) != 0;
    event.repeat = (flags & 32) != 0;
    const host::web::KeyOutcome outcome = host::web::translateKeyDown(event);
    using host::web::KeyAction;
    require(outcome.action <= KeyAction::altDigit);
    if (outcome.action == KeyAction::altDigit) {
        require(outcome.digit <= 9);
    }
    if (outcome.action == KeyAction::word) {
        // A character word, or one of the table's words without one.
        require(outcome.word.character != 0 || outcome.word.scan != 0);
    }
    return 0;
}
