// Random bytes as a PNG input, read as one picture and as a sheet of
// pictures. Whatever the bytes, reading must end in a picture or a
// ToolError, in bounded memory and time: never a crash, a leak or a hang.
//
// Bytes that start with the PNG signature are read as they are. Any others
// are taken as a list of chunks (four bytes of type, two of length, the
// data) and made into a PNG with the right checksums, so that the fuzzer
// gets past libpng's CRC checks to the headers, palettes and image data.
#include "fuzz_checks.h"
#include "picture_tools/input/image_input.h"
#include "picture_tools/input/png_decoder.h"
#include "support/no_interrupts.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <zlib.h>

namespace {

using fuzzing::require;
using testing_support::NoInterrupts;

void appendNumber(std::string& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes += static_cast<char>((value >> shift) & 0xFF);
    }
}

std::string pngOfChunks(const std::uint8_t* data, std::size_t size) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::size_t at = 0;
    while (at + 6 <= size) {
        const std::string type(reinterpret_cast<const char*>(data + at), 4);
        std::size_t length = (std::size_t{data[at + 4]} << 8) | data[at + 5];
        at += 6;
        length = std::min(length, size - at);
        const std::string body =
            type + std::string(reinterpret_cast<const char*>(data + at), length);
        at += length;
        appendNumber(png, static_cast<std::uint32_t>(length));
        png += body;
        appendNumber(
            png, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                  static_cast<uInt>(body.size()))));
    }
    return png;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int file = ::memfd_create("fuzz-png", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(file);
    const bool signed_ = size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0;
    const std::string bytes =
        signed_ ? std::string(reinterpret_cast<const char*>(data), size) : pngOfChunks(data, size);
    require(file >= 0 && ::ftruncate(file, 0) == 0);
    require(::pwrite(file, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
    NoInterrupts interrupts;
    // The last byte picks the way of reading, so that both are fuzzed.
    const std::uint8_t way = size > 0 ? data[size - 1] : 0;
    picture_tools::ReadChoices choices;
    choices.colours.metric = static_cast<picture_tools::Metric>(way % 3);
    choices.colours.exact = (way & 4) != 0;
    picture_tools::Approximation approximation;
    try {
        picture_tools::PngDecoder decoder(path, interrupts);
        if ((way & 8) == 0) {
            (void)picture_tools::readImagePicture(decoder, choices, approximation);
            require(approximation.pixels == picture_tools::cellCount);
        } else {
            const auto pictures = picture_tools::readSheetByBlocks(decoder, 1 + (way >> 4) % 4,
                                                                   choices.colours, approximation);
            require(approximation.pixels ==
                    static_cast<long>(pictures.size()) * picture_tools::cellCount);
        }
        require(approximation.approximated <= approximation.pixels);
    } catch (const picture_tools::ToolError&) {
    }
    return 0;
}
