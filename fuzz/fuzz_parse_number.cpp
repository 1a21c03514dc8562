// Random item texts for parseNumber, the one place where a picture file's
// bytes become numbers. Whatever the file holds, the parse must end, give
// only the errors it knows (6 and 13), and give a finite value otherwise.
#include "console/numbers/number_text.h"
#include "fuzz_checks.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using fuzzing::require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view item(reinterpret_cast<const char*>(data), size);
    const console::ParsedNumber parsed = console::parseNumber(item);
    require(parsed.error == 0 || parsed.error == 6 || parsed.error == 13);
    if (parsed.error == 0) {
        require(std::isfinite(parsed.value));
        // Zero has one form, so a saved picture never holds "-0".
        require(parsed.value != 0.0 || !std::signbit(parsed.value));
    }

    // Only the first 255 characters after the leading blanks, tabs and line
    // feeds are looked at: more bytes after them change nothing.
    std::size_t start = 0;
    while (start < size && (item[start] == ' ' || item[start] == '\t' || item[start] == '\n')) {
        ++start;
    }
    if (size - start > 255) {
        const console::ParsedNumber cut = console::parseNumber(item.substr(0, start + 255));
        require(cut.error == parsed.error);
        require(parsed.error != 0 || cut.value == parsed.value);
    }
    return 0;
}
