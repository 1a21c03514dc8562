// Random input for the two places where key input from outside is taken
// apart: the key word translation behind pollKey (any word a host may hand
// over) and the key script parser (any text a user may write). Neither may
// crash, hang or break its promises, whatever comes in.
#include "console/keyboard/keyboard.h"
#include "host/cp437.h"
#include "host/play/key_script.h"
#include "support/queue_host.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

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

    if (const auto codes = host::cp437FromUtf8(text)) {
        require(host::cp437FromUtf8(host::utf8FromCp437(*codes)) == codes);
    }
    return 0;
}
