// The PNG format's framing, for the reader and the writer of PNGs without
// libpng: the signature, chunks of a length, a type and data, and the CRC
// of each chunk's type and data (the format's CRC-32, that of ISO 3309).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace picture_tools::page {

inline constexpr std::string_view pngSignature("\x89PNG\r\n\x1a\n", 8);

inline std::uint32_t big32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 |
           at[3];
}

inline unsigned big16(const std::uint8_t* at) {
    return unsigned{at[0]} << 8 | at[1];
}

// The CRC-32 of the bytes, continuing from crc (0 for a first part).
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

struct PngChunk {
    std::string_view type;
    std::span<const std::uint8_t> data;
    bool crcRight = false;
    // A chunk that a reader must understand (its type starts upper case).
    bool critical() const { return !type.empty() && (type[0] & 0x20) == 0; }
};

// The chunks of a PNG file's bytes, in turn.
class PngChunks {
public:
    explicit PngChunks(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // Do the bytes start with the signature?
    bool signed_() const;
    // The next chunk; nothing at the end of the bytes, or where the next
    // chunk goes past their end (then cutShort).
    std::optional<PngChunk> next();
    bool cutShort() const { return cutShort_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = pngSignature.size();
    bool cutShort_ = false;
};

// A chunk as the file holds it, appended to out.
void appendChunk(std::string& out, std::string_view type, std::span<const std::uint8_t> data);

}  // namespace picture_tools::page
