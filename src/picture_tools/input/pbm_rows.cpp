// The rewriting. Offsets are those of the IFF description: the FORM header
// (12 bytes), then chunks of an id, a 32-bit big-endian length and the
// data padded to an even length; BMHD holds the width and height (16 bits
// each, at 0 and 2), the planes, masking and compression (bytes 8 to 10).
#include "picture_tools/input/pbm_rows.h"

#include "picture_tools/input/byte_fields.h"
#include "picture_tools/picture.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace picture_tools {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t formHeader = 12;
constexpr std::size_t chunkHeader = 8;
constexpr std::size_t compressionAt = 10;  // in BMHD's data
constexpr std::size_t bmhdBytes = 20;
constexpr std::uint8_t noCompression = 0;
constexpr std::uint8_t byteRun1 = 1;
constexpr std::size_t longestPacket = 128;

void putBig32(std::vector<std::uint8_t>& out, std::size_t at, std::size_t value) {
    for (int k = 0; k < 4; ++k) {
        out[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(value >> (24 - 8 * k));
    }
}

bool isId(Bytes b, std::size_t at, const char* id) {
    return std::memcmp(b.data() + at, id, 4) == 0;
}

// The BODY's rows one after another, as the file holds them.
class RowReader {
public:
    RowReader(Bytes body, bool byteRun) : body_(body), byteRun_(byteRun) {}

    // The next row of row.size() bytes into row; row is its number from 1.
    void read(std::span<std::uint8_t> row, long number) {
        if (!byteRun_) {
            if (body_.size() - at_ < row.size()) {
                throw ToolError("the file ends before the ILBM image does");
            }
            std::copy_n(body_.begin() + static_cast<std::ptrdiff_t>(at_), row.size(), row.begin());
            at_ += row.size();
            return;
        }
        // n from 0 to 127: n + 1 bytes as they are; -127 to -1: the next
        // byte 1 - n times; -128: nothing.
        for (std::size_t done = 0; done < row.size();) {
            if (at_ >= body_.size()) {
                throw ToolError("its run-length data ends before the image does");
            }
            const auto n = static_cast<std::int8_t>(body_[at_++]);
            if (n == -128) {
                continue;
            }
            const std::size_t count = n >= 0 ? std::size_t(n) + 1 : std::size_t(1 - n);
            if (done + count > row.size()) {
                throw ToolError("a run of its run-length data goes past the end of row " +
                                std::to_string(number));
            }
            const std::size_t taken = n >= 0 ? count : 1;
            if (body_.size() - at_ < taken) {
                throw ToolError("its run-length data ends before the image does");
            }
            if (n >= 0) {
                std::copy_n(body_.begin() + static_cast<std::ptrdiff_t>(at_), count,
                            row.begin() + static_cast<std::ptrdiff_t>(done));
            } else {
                std::fill_n(row.begin() + static_cast<std::ptrdiff_t>(done), count, body_[at_]);
            }
            at_ += taken;
            done += count;
        }
    }

private:
    Bytes body_;
    bool byteRun_;
    std::size_t at_ = 0;
};

// The row's pixels as literal packets, then the padding as one run.
void putRow(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> pixels,
            std::size_t padding) {
    for (std::size_t at = 0; at < pixels.size(); at += longestPacket) {
        const std::size_t count = std::min(longestPacket, pixels.size() - at);
        out.push_back(static_cast<std::uint8_t>(count - 1));
        out.insert(out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(at),
                   pixels.begin() + static_cast<std::ptrdiff_t>(at + count));
    }
    if (padding == 1) {
        out.insert(out.end(), {0, 0});
    } else if (padding > 1) {
        out.push_back(static_cast<std::uint8_t>(257 - padding));
        out.push_back(0);
    }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> pbmForSdlImage(Bytes file) {
    if (file.size() < formHeader || !isId(file, 0, "FORM") || !isId(file, 8, "PBM ")) {
        return std::nullopt;
    }
    std::size_t bmhd = 0;
    std::size_t body = 0;
    for (std::size_t at = formHeader; at + chunkHeader <= file.size();) {
        const std::uint32_t length = big32(file, at + 4);
        if (isId(file, at, "BMHD") && length >= bmhdBytes &&
            at + chunkHeader + bmhdBytes <= file.size()) {
            bmhd = at + chunkHeader;
        } else if (isId(file, at, "BODY")) {
            body = at;
            break;
        }
        at += chunkHeader + std::size_t{length} + (length & 1);
    }
    if (bmhd == 0 || body == 0) {
        return std::nullopt;  // SDL2_image says what is missing
    }
    const std::size_t width = big16(file, bmhd);
    const std::size_t height = big16(file, bmhd + 2);
    const std::uint8_t masking = file[bmhd + 9];
    const std::uint8_t compression = file[bmhd + compressionAt];
    if (width % 16 == 0 || masking == 1 ||
        (compression != noCompression && compression != byteRun1)) {
        return std::nullopt;
    }
    const std::size_t bodyData = body + chunkHeader;
    const std::size_t bodyLength = big32(file, body + 4);
    const std::size_t bodyEnd = std::min(file.size(), bodyData + std::min(bodyLength, file.size()));
    RowReader rows(file.subspan(bodyData, bodyEnd - bodyData), compression == byteRun1);

    std::vector<std::uint8_t> out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(body));
    out[bmhd + compressionAt] = byteRun1;
    out.insert(out.end(), {'B', 'O', 'D', 'Y', 0, 0, 0, 0});
    std::vector<std::uint8_t> row(width + (width & 1));
    const std::size_t padding = (width + 15) / 16 * 16 - width;
    for (std::size_t y = 0; y < height; ++y) {
        rows.read(row, static_cast<long>(y) + 1);
        putRow(out, std::span(row).first(width), padding);
    }
    putBig32(out, body + 4, out.size() - bodyData);
    if (out.size() % 2 != 0) {
        out.push_back(0);
    }
    putBig32(out, 4, out.size() - chunkHeader);
    return out;
}

}  // namespace picture_tools
