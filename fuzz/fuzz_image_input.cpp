// Random bytes as an image of every format that SDL2_image decodes for the
// tools (BMP, GIF, PCX, ILBM, QOI, TGA), read as the editor's image open
// and `zebo convert` read them: the kind from the bytes, the size from the
// header, then the decoder, with each size rule and colour choice. Whatever
// the bytes, reading must end in a picture or a refusal, in bounded memory
// and time: never a crash, a leak or a hang.
//
// The first byte picks the format whose signature is put before the rest
// (so that the fuzzer gets past the signatures to the headers, palettes
// and run-length data), and the last byte picks the way of reading.
#include "fuzz_checks.h"
#include "picture_tools/input/image_open.h"
#include "support/no_interrupts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using fuzzing::require;
using testing_support::NoInterrupts;

struct Start {
    std::string bytes;
    const char* name;
};

// What goes before the fuzzer's bytes: a signature, or nothing (the bytes
// as they are, and TGA, which is known by its name).
const Start starts[] = {
    {"", "input"},
    {"BM", "input.bmp"},
    {"GIF89a", "input.gif"},
    {"GIF87a", "input.gif"},
    {std::string("\x0a\x05\x01\x08", 4), "input.pcx"},
    {std::string("FORM\0\0\x10\0ILBM", 12), "input.iff"},
    {std::string("FORM\0\0\x10\0PBM ", 12), "input.lbm"},
    {"qoif", "input.qoi"},
    {"", "input.tga"},
};

}  // namespace

// A decoder asked for an impossible amount of memory gets none, as it would
// without the sanitizer, and says so; that is no fault to stop at.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const Start& start = starts[data[0] % (sizeof starts / sizeof starts[0])];
    const std::uint8_t way = data[size - 1];
    std::vector<std::uint8_t> bytes(start.bytes.begin(), start.bytes.end());
    bytes.insert(bytes.end(), data + 1, data + size - 1);
    if (start.bytes.starts_with("FORM") && bytes.size() >= 8) {
        // The FORM's length, as a writer would give it.
        const std::uint32_t length = static_cast<std::uint32_t>(bytes.size() - 8);
        for (int k = 0; k < 4; ++k) {
            bytes[4 + k] = static_cast<std::uint8_t>(length >> (24 - 8 * k));
        }
    }
    picture_tools::ReadChoices choices;
    choices.colours.metric = static_cast<picture_tools::Metric>(way % 3);
    choices.colours.dither = (way & 4) != 0;
    if ((way & 8) != 0) {
        choices.colours.key = picture_tools::Rgb{0, 0, 0};
    }
    constexpr picture_tools::SizeWay ways[] = {
        picture_tools::SizeWay::blocks, picture_tools::SizeWay::pad, picture_tools::SizeWay::crop,
        picture_tools::SizeWay::nearest, picture_tools::SizeWay::smooth};
    choices.size.way = ways[(way >> 4) % 5];
    choices.size.x = way >> 6;
    choices.size.y = way >> 7;
    NoInterrupts interrupts;
    const picture_tools::ImageOpen open =
        picture_tools::openImage(bytes, start.name, interrupts, choices);
    switch (open.outcome) {
    case picture_tools::ImageOpen::Outcome::picture:
        require(open.reason.empty());
        break;
    case picture_tools::ImageOpen::Outcome::refused:
        require(!open.reason.empty());
        break;
    case picture_tools::ImageOpen::Outcome::notImage:
        break;
    }
    return 0;
}
