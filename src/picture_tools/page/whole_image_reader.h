// What the page's BMP and PCX readers have in common: the image is decoded
// whole at the first ask for its header, then its rows are handed over
// from memory. Header only: the PCX reader is built into the native tools
// too, which link none of the page's other files.
#pragma once

#include "picture_tools/input/raster.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace picture_tools::page {

class WholeImageReader : public RasterSource {
public:
    RasterHeader header() final {
        if (!read_) {
            load();
            read_ = true;
        }
        return header_;
    }

    void rows(const std::function<void(long y, const std::uint8_t* row)>& take) final {
        header();
        const std::size_t rowBytes =
            static_cast<std::size_t>(header_.width) * (header_.indexed ? 1 : 4);
        for (long y = 0; y < header_.height; ++y) {
            take(y, &pixels_[static_cast<std::size_t>(y) * rowBytes]);
        }
    }

protected:
    // Fills header_ and pixels_ (the rows from the top, one byte a pixel
    // by index, else four). Throws ToolError, or Interrupted.
    virtual void load() = 0;

    RasterHeader header_;
    std::vector<std::uint8_t> pixels_;

private:
    bool read_ = false;
};

}  // namespace picture_tools::page
