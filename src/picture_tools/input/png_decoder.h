// One PNG read with libpng, a row at a time: any kind that libpng reads,
// handed over either as palette indexes (an indexed PNG, with its palette
// and the alpha of its tRNS chunk) or as 8-bit red, green, blue and alpha.
//
// The header comes first and alone, so that a caller can refuse a size
// before any pixel memory is taken: a PNG that declares a huge size (a
// "PNG bomb") costs nothing. Rows are then read one at a time, except that
// an interlaced PNG is held whole (up to largestInterlacedBytes) while its
// passes come in.
#pragma once

#include "host/interrupt.h"
#include "picture_tools/input/raster.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace picture_tools {

inline constexpr std::size_t largestInterlacedBytes = 64 * 1024 * 1024;

class PngDecoder final : public RasterSource {
public:
    // Reads the file at path as it goes; throws ToolError when it cannot
    // be opened.
    PngDecoder(const std::string& path, host::InterruptSource& interrupts);
    // Reads bytes that are already in memory, which must outlive the
    // decoder.
    PngDecoder(std::span<const std::uint8_t> bytes, host::InterruptSource& interrupts);
    ~PngDecoder() override;
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    RasterHeader header() override;
    void rows(const std::function<void(long y, const std::uint8_t* row)>& take) override;

private:
    void start(host::InterruptSource& interrupts);

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace picture_tools
