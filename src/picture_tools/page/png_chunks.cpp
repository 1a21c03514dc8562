// The PNG format's chunks and their CRC.
#include "picture_tools/page/png_chunks.h"

#include <array>
#include <cstring>

namespace picture_tools::page {

namespace {

// Splits a PNG's bytes into chunks and frames new ones, both with a CRC worked out from one table
// made at compile time. PngChunks moves forward only, from just past the signature, and hands out
// views into the caller's bytes, which must outlive them. A wrong CRC is reported in the chunk and
// doesn't stop the walk, so the caller decides what it means.
constexpr std::array<std::uint32_t, 256> crcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> crcs = crcTable();

void appendBig32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
    // Undoing the final inversion of the earlier part lets the CRC of a whole be built from its
    // parts in order.
    std::uint32_t c = crc ^ 0xFFFFFFFFu;
    for (const std::uint8_t byte : bytes) {
        c = crcs[(c ^ byte) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

bool PngChunks::signed_() const {
    return bytes_.size() >= pngSignature.size() &&
           std::memcmp(bytes_.data(), pngSignature.data(), pngSignature.size()) == 0;
}

std::optional<PngChunk> PngChunks::next() {
    if (at_ >= bytes_.size()) {
        return std::nullopt;
    }
    const std::size_t left = bytes_.size() - at_;
    // Length, type and CRC take 12 bytes even when the data is empty.
    if (left < 12) {
        cutShort_ = true;
        return std::nullopt;
    }
    const std::uint32_t length = big32(&bytes_[at_]);
    // Subtracting from left, which is at least 12 here, avoids the overflow that adding 12 to a
    // huge length could cause.
    if (length > left - 12) {
        cutShort_ = true;
        return std::nullopt;
    }
    PngChunk chunk;
    chunk.type = std::string_view(reinterpret_cast<const char*>(&bytes_[at_ + 4]), 4);
    chunk.data = bytes_.subspan(at_ + 8, length);
    chunk.crcRight = crc32(bytes_.subspan(at_ + 4, length + 4)) == big32(&bytes_[at_ + 8 + length]);
    at_ += 12 + std::size_t{length};
    return chunk;
}

void appendChunk(std::string& out, std::string_view type, std::span<const std::uint8_t> data) {
    appendBig32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, because the CRC covers the type and data only.
    const std::size_t start = out.size();
    out.append(type);
    out.append(reinterpret_cast<const char*>(data.data()), data.size());
    appendBig32(out, crc32(std::span(reinterpret_cast<const std::uint8_t*>(out.data()) + start,
                                     out.size() - start)));
}

}  // namespace picture_tools::page
