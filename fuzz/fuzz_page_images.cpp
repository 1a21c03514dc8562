// Random bytes as the web page's images (src/picture_tools/page): PNG, GIF,
// BMP and PCX, read by the page's own readers as the editor's open reads an
// image, with zlib standing in for the browser's streams; and every
// picture read written back by the page's own PNG and GIF writers.
// Whatever the bytes, reading must end in a picture or a refusal, in
// bounded memory and time: never a crash, a leak or a hang. The first byte
// picks the format whose signature goes before the rest.
#include "fuzz_checks.h"
#include "picture_tools/page/page_images.h"
#include "support/native_zlib.h"
#include "support/no_interrupts.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using fuzzing::require;
using testing_support::NoInterrupts;

struct Start {
    std::string bytes;
    const char* name;
};

const Start starts[] = {
    {std::string("\x89PNG\r\n\x1a\n", 8), "input.png"},
    {"GIF89a", "input.gif"},
    {"BM", "input.bmp"},
    {std::string("\x0a\x05\x01\x08", 4), "input.pcx"},
    {std::string("\x0a\x05\x01\x01", 4), "input.pcx"},
};

}  // namespace

extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const Start& start = starts[data[0] % (sizeof starts / sizeof starts[0])];
    std::vector<std::uint8_t> bytes(start.bytes.begin(), start.bytes.end());
    bytes.insert(bytes.end(), data + 1, data + size);
    const picture_tools::page::PageImages images(std::make_unique<testing_support::NativeZlib>());
    NoInterrupts interrupts;
    const console::ImageReading reading = images.read(start.name, bytes, interrupts);
    switch (reading.outcome) {
    case console::ImageReading::Outcome::picture:
        require(reading.refusal.empty());
        for (const char* name : {"x.png", "x.gif"}) {
            // Over the bytes read, as a save over the file it opened.
            const std::string_view old(reinterpret_cast<const char*>(bytes.data()),
                                       std::min(bytes.size(), console::imageStartBytes));
            const std::optional<std::string> written = images.write(name, reading.colours, old);
            require(written.has_value() && !written->empty());
        }
        break;
    case console::ImageReading::Outcome::refused:
        require(!reading.refusal.empty());
        break;
    case console::ImageReading::Outcome::notImage:
        break;
    }
    return 0;
}
