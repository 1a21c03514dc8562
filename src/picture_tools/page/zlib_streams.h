// zlib's streams (RFC 1950), which PNG's image data is made of, for the
// picture tools' own PNG reader and writer. The web page has no zlib of its
// own: it hands in the browser's (CompressionStream, DecompressionStream);
// the native tests hand in zlib itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace picture_tools::page {

class ZlibStreams {
public:
    virtual ~ZlibStreams() = default;

    // What the stream inflates to, up to most bytes: what would come after
    // those is not wanted, and is never made (a stream that inflates to
    // gigabytes costs no more than most). Fewer when the stream ends
    // sooner. Nothing when it is broken before most bytes came out of it.
    virtual std::optional<std::vector<std::uint8_t>> inflate(std::span<const std::uint8_t> stream,
                                                             std::size_t most) const = 0;

    // A zlib stream of the data; nothing when it cannot be made.
    virtual std::optional<std::string> deflate(std::span<const std::uint8_t> data) const = 0;
};

}  // namespace picture_tools::page
