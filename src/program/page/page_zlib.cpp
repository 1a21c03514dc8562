// The page's zlib streams: a wait for the stream's result, whose length
// the page says, then a copy of the bytes it holds into the program's
// memory.
#include "program/page/page_zlib.h"

#include "host/web/page_imports.h"

#include <climits>

namespace host::web {

std::optional<std::vector<std::uint8_t>> PageZlib::inflate(std::span<const std::uint8_t> stream,
                                                           std::size_t most) const {
    if (stream.size() > INT_MAX || most > INT_MAX) {
        return std::nullopt;
    }
    const int length =
        zebo_page_inflate(stream.data(), static_cast<int>(stream.size()), static_cast<int>(most));
    if (length < 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    zebo_page_take_zlib(bytes.data());
    return bytes;
}

std::optional<std::string> PageZlib::deflate(std::span<const std::uint8_t> data) const {
    if (data.size() > INT_MAX) {
        return std::nullopt;
    }
    const int length = zebo_page_deflate(data.data(), static_cast<int>(data.size()));
    if (length < 0) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(length), '\0');
    zebo_page_take_zlib(reinterpret_cast<std::uint8_t*>(bytes.data()));
    return bytes;
}

}  // namespace host::web
