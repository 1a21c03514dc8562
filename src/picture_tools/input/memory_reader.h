// The bytes of an image in memory, as a library's decoder reads them
// through a read callback of ours (giflib's, SDL2_image's): a read past
// the end is noted, so that a file cut short is refused rather than taken
// for what the decoder made of it, and every 64 KiB or so an interrupt is
// looked for. Header only: SDL2_image's decoders are a library of their
// own.
#pragma once

#include "host/interrupt.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace picture_tools {

struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
    bool overran = false;      // a read asked for more than was left
    bool interrupted = false;  // an interrupt came: nothing more is read
    std::size_t sinceLook = 0;
    host::InterruptSource* interrupts = nullptr;

    std::size_t left() const { return bytes.size() - position; }

    // Copies the next count bytes (at most left()) into into. False when
    // an interrupt came, which the read is to answer with nothing.
    bool copy(void* into, std::size_t count) {
        std::memcpy(into, bytes.data() + position, count);
        position += count;
        // Each read counts, so that reads of nothing still get to a look.
        sinceLook += count + 1;
        if (sinceLook >= lookStride) {
            sinceLook = 0;
            if (interrupts->takeInterrupt() != host::Interrupt::none) {
                interrupted = true;
                return false;
            }
        }
        return true;
    }

private:
    static constexpr std::size_t lookStride = 64 * 1024;
};

}  // namespace picture_tools
