// zlib's streams in the web page: the browser's CompressionStream and
// DecompressionStream, which work on their own time, so the program waits
// for them as it waits for a key (the page's zebo_page_inflate and
// zebo_page_deflate suspend it until the stream is done).
#pragma once

#include "picture_tools/page/zlib_streams.h"

namespace host::web {

class PageZlib final : public picture_tools::page::ZlibStreams {
public:
    std::optional<std::vector<std::uint8_t>> inflate(std::span<const std::uint8_t> stream,
                                                     std::size_t most) const override;
    std::optional<std::string> deflate(std::span<const std::uint8_t> data) const override;
};

}  // namespace host::web
