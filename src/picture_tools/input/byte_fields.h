// The number fields of the image formats' headers, read at an offset of
// bytes that the caller has checked to be long enough: little-endian (BMP,
// GIF, PCX, TGA) and big-endian (ILBM, QOI).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace picture_tools {

inline std::uint32_t little16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8);
}

inline std::uint32_t little32(std::span<const std::uint8_t> b, std::size_t at) {
    return little16(b, at) | (little16(b, at + 2) << 16);
}

inline std::uint32_t big16(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 8) | b[at + 1];
}

inline std::uint32_t big32(std::span<const std::uint8_t> b, std::size_t at) {
    return (big16(b, at) << 16) | big16(b, at + 2);
}

}  // namespace picture_tools
