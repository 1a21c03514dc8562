// Random input for the two places where key input from outside is taken
// apart: the key word translation behind pollKey (any word a host may hand
// over) and the key script parser (any text a user may write), and the
// pointer tokens that the parser gives, as keys. None may crash, hang or
// break its promises, whatever comes in.
#include "console/keyboard/keyboard.h"
#include "fuzz_checks.h"
#include "host/play/key_script.h"
#include "host/pointer/pointer_translator.h"
#include "host/tables/cp437.h"
#include "support/queue_host.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

namespace {

using fuzzing::require;

void checkTranslation(host::KeyWord word, bool extendedKeyboard) {
    const auto key = console::translateKeyWord(word, extendedKeyboard);
    if (!key) {
        return;
    }
    using Kind = console::KeyCode::Kind;
    require((key->kind == Kind::breakWord) == (word.character == 0 && word.scan == 0));
    if (key->kind == Kind::character) {
        require(key->value == word.character && key->value != 0 && key->value != 253);
    }
    if (key->kind == Kind::extended) {
        require(key->value == word.scan && key->value != 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const host::KeyWord word{data[i], data[i + 1]};
        checkTranslation(word, true);
        checkTranslation(word, false);
    }

    testing_support::QueueHost keys(data, size);
    console::Keyboard keyboard(keys);
    while (!keys.empty()) {
        const console::KeyText text = keyboard.pollKey();
        require(text.size() <= 2);
        require(text.size() != 2 || text[0] == 0);
    }
    require(keyboard.pollKey().empty());

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const host::play::ParsedScript parsed = host::play::parseKeyScript(text);
    if (const auto* error = std::get_if<host::play::ScriptError>(&parsed)) {
        require(error->line >= 1 && !error->token.empty() && !error->message.empty());
    }
    if (const auto* events = std::get_if<std::vector<host::play::ScriptEvent>>(&parsed)) {
        // Every pointer step, in edit mode and in the menu by turns, with
        // the cursor and colour where the data's first bytes put them.
        host::pointer::PointerTranslator pointer;
        host::pointer::EditorView view;
        view.row = 1 + (size > 0 ? data[0] % 20 : 0);
        view.col = 1 + (size > 1 ? data[1] % 20 : 0);
        view.colour = 1 + (size > 2 ? data[2] % 247 : 14);
        for (const host::play::ScriptEvent& event : *events) {
            if (event.kind != host::play::ScriptEvent::Kind::pointer) {
                continue;
            }
            const host::pointer::PointerInput& input = event.pointer;
            if (input.kind == host::pointer::PointerInput::Kind::wheel) {
                require(std::abs(input.notches) <= host::play::maxWheelNotches);
                if (std::abs(input.notches) > 1000) {
                    continue;  // a million keys, each as the first
                }
            } else {
                require(input.x >= 0 && input.x < 320 && input.y >= 0 && input.y < 200);
            }
            pointer.take(input);
        }
        for (int step = 0; pointer.pending(); ++step) {
            view.wait =
                step % 2 == 0 ? host::pointer::Wait::editMode : host::pointer::Wait::menuMode;
            // The longest step: Escape, the strip from one end to the other.
            require(pointer.nextKeys(view).size() <= 247);
        }
    }

    if (const auto codes = host::cp437FromUtf8(text)) {
        require(host::cp437FromUtf8(host::utf8FromCp437(*codes)) == codes);
    }
    return 0;
}
