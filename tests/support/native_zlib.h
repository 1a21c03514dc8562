// zlib itself standing in for the browser's streams, so that the page's
// PNG reader and writer run natively in the tests and the fuzz targets.
// Header only: the fuzz targets build none of the tests' support files.
#pragma once

#include "picture_tools/page/zlib_streams.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace testing_support {

class NativeZlib final : public picture_tools::page::ZlibStreams {
public:
    std::optional<std::vector<std::uint8_t>> inflate(std::span<const std::uint8_t> stream,
                                                     std::size_t most) const override {
        z_stream z{};
        if (inflateInit(&z) != Z_OK) {
            return std::nullopt;
        }
        std::vector<std::uint8_t> out(most);
        z.next_in = const_cast<Bytef*>(stream.data());
        z.avail_in = static_cast<uInt>(stream.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        const int status = ::inflate(&z, Z_FINISH);
        const std::size_t made = out.size() - z.avail_out;
        inflateEnd(&z);
        if (made < most && status != Z_STREAM_END) {
            return std::nullopt;
        }
        out.resize(made);
        return out;
    }
    std::optional<std::string> deflate(std::span<const std::uint8_t> data) const override {
        uLongf length = compressBound(static_cast<uLong>(data.size()));
        std::string out(length, '\0');
        if (compress(reinterpret_cast<Bytef*>(out.data()), &length, data.data(),
                     static_cast<uLong>(data.size())) != Z_OK) {
            return std::nullopt;
        }
        out.resize(length);
        return out;
    }
};

}  // namespace testing_support
