// The walks, one a format. Offsets and codes are those of the formats'
// published layouts.
#include "picture_tools/input/image_data_check.h"

#include "picture_tools/input/byte_fields.h"
#include "picture_tools/picture.h"

#include <string>

namespace picture_tools {

namespace {

using Bytes = std::span<const std::uint8_t>;

[[noreturn]] void bad(const std::string& what) {
    throw ToolError(what);
}

[[noreturn]] void endsEarly() {
    bad("its run-length data ends before the image does");
}

// RLE8 and RLE4: (count, value) pairs, or an escape: 0 0 the end of a line,
// 0 1 the end of the picture, 0 2 dx dy a move, 0 n (n >= 3) n pixels as
// they are, padded to a whole 16-bit word.
void checkBmpRuns(Bytes b, long width, long height, bool fourBits) {
    std::size_t at = little32(b, 10);
    long x = 0;
    long y = 0;
    auto place = [&](long pixels) {
        if (y >= height || x + pixels > width) {
            bad("a run of its run-length data goes past the end of row " + std::to_string(y + 1));
        }
        x += pixels;
    };
    for (;;) {
        if (at + 2 > b.size()) {
            if (y >= height) {
                return;  // no end mark after the last row: taken as the end
            }
            endsEarly();
        }
        const std::uint8_t count = b[at];
        const std::uint8_t code = b[at + 1];
        at += 2;
        if (count > 0) {
            place(count);
            continue;
        }
        if (code == 0) {
            x = 0;
            ++y;
        } else if (code == 1) {
            return;
        } else if (code == 2) {
            if (at + 2 > b.size()) {
                endsEarly();
            }
            x += b[at];
            y += b[at + 1];
            at += 2;
            if (x > width || y > height) {
                bad("a move of its run-length data goes past the image");
            }
        } else {
            place(code);
            const std::size_t bytes = fourBits ? (code + 1u) / 2 : code;
            at += bytes + (bytes & 1);
            if (at > b.size()) {
                endsEarly();
            }
        }
    }
}

void checkBmp(Bytes b) {
    if (b.size() < 30 || little32(b, 14) < 40) {
        return;  // the OS/2 header: no colour count, no run-length data
    }
    if (b.size() < 50) {
        bad("the BMP file ends inside its header");
    }
    const long width = static_cast<std::int32_t>(little32(b, 18));
    const long height = static_cast<std::int32_t>(little32(b, 22));
    const std::uint32_t bits = little16(b, 28);
    const std::uint32_t compression = little32(b, 30);
    const std::uint32_t colours = little32(b, 46);
    if (bits <= 8 && colours > (1u << bits)) {
        bad("its palette declares " + std::to_string(colours) + " colours, more than " +
            std::to_string(1u << bits) + " that " + std::to_string(bits) + "-bit pixels can index");
    }
    if ((compression == 1 && bits == 8) || (compression == 2 && bits == 4)) {
        checkBmpRuns(b, width, height < 0 ? -height : height, compression == 2);
    }
}

// A byte of 0xC0 and up is a run of (byte & 0x3F) copies of the next one;
// any other byte stands for itself.
// A picture of 256 colours (version 5, 8 bits, one plane) ends in its
// palette: the byte 12 and 768 bytes.
void checkPcx(Bytes b) {
    if (b.size() < 128) {
        return;
    }
    // Each row of each plane holds the row's pixels, padded at most to a
    // few bytes more: a count far from it is no PCX picture.
    const long width = static_cast<long>(little16(b, 8)) - static_cast<long>(little16(b, 4)) + 1;
    const long bits = b[3];
    const long rowBytes = (width * bits + 7) / 8;
    const long lineBytes = static_cast<long>(little16(b, 66));
    if (b[65] < 1 || b[65] > 4 || lineBytes < rowBytes || lineBytes > rowBytes + 64) {
        bad("its header's planes (" + std::to_string(b[65]) + ") and bytes a line (" +
            std::to_string(lineBytes) + ") do not fit a row of " + std::to_string(width) +
            " pixels");
    }
    const bool paletteAtEnd = b[1] == 5 && b[3] == 8 && b[65] == 1;
    constexpr std::size_t paletteBytes = 769;
    if (paletteAtEnd && (b.size() < 128 + paletteBytes || b[b.size() - paletteBytes] != 12)) {
        bad("its 256-colour palette at the end is missing or cut short");
    }
    if (b[2] != 1) {
        return;
    }
    const std::size_t end = paletteAtEnd ? b.size() - paletteBytes : b.size();
    const long height = static_cast<long>(little16(b, 10)) - static_cast<long>(little16(b, 6)) + 1;
    const long total = long{b[65]} * static_cast<long>(little16(b, 66)) * height;
    long done = 0;
    for (std::size_t at = 128; done < total; ++at) {
        if (at >= end) {
            endsEarly();
        }
        long count = 1;
        if ((b[at] & 0xC0) == 0xC0) {
            count = b[at] & 0x3F;
            ++at;
            if (at >= end) {
                endsEarly();
            }
        }
        if (done + count > total) {
            bad("a run of its run-length data goes past the end of the image");
        }
        done += count;
    }
}

// Packets: a byte whose top bit is set is a run of (byte & 0x7F) + 1 of
// the one pixel after it, any other is (byte + 1) pixels as they are.
void checkTga(Bytes b) {
    if (b.size() < 18) {
        return;
    }
    const std::uint8_t type = b[2];
    const long mapFirst = static_cast<long>(little16(b, 3));
    const long mapLength = static_cast<long>(little16(b, 5));
    const long mapBits = b[7];
    const long width = static_cast<long>(little16(b, 12));
    const long height = static_cast<long>(little16(b, 14));
    const long pixelBytes = (b[16] + 7) / 8;
    const bool mapped = type == 1 || type == 9;
    if (mapped && pixelBytes == 1 && mapFirst + mapLength > 256) {
        bad("its colour map declares entries up to " + std::to_string(mapFirst + mapLength) +
            ", more than 8-bit pixels can index");
    }
    std::size_t at = 18 + std::size_t{b[0]} +
                     (b[1] == 1 ? static_cast<std::size_t>(mapLength * ((mapBits + 7) / 8)) : 0);
    auto checkIndex = [&](std::uint8_t index) {
        if (mapped && pixelBytes == 1 && (index < mapFirst || index >= mapFirst + mapLength)) {
            bad("a pixel is index " + std::to_string(index) + ", outside its colour map of " +
                std::to_string(mapLength) + " entries from " + std::to_string(mapFirst));
        }
    };
    const long total = width * height;
    if (type < 9) {
        for (long i = 0;
             mapped && pixelBytes == 1 && i < total && at + static_cast<std::size_t>(i) < b.size();
             ++i) {
            checkIndex(b[at + static_cast<std::size_t>(i)]);
        }
        return;
    }
    for (long done = 0; done < total;) {
        if (at >= b.size()) {
            endsEarly();
        }
        const std::uint8_t packet = b[at++];
        const long count = (packet & 0x7F) + 1;
        if (done + count > total) {
            bad("a packet of its run-length data goes past the end of the image");
        }
        const long values = (packet & 0x80) ? 1 : count;
        if (at + static_cast<std::size_t>(values * pixelBytes) > b.size()) {
            endsEarly();
        }
        for (long v = 0; v < values && pixelBytes == 1; ++v) {
            checkIndex(b[at + static_cast<std::size_t>(v)]);
        }
        at += static_cast<std::size_t>(values * pixelBytes);
        done += count;
    }
}

// ByteRun1, each row of each plane on its own: n from 0 to 127 is n + 1
// bytes as they are, n from -127 to -1 the next byte 1 - n times, -128
// nothing. A planar row is padded to 16 pixels, a chunky (PBM) row of one
// byte a pixel to an even number of bytes.
void checkIlbm(Bytes b) {
    std::size_t body = 0;
    std::size_t bodyLength = 0;
    long width = 0;
    long height = 0;
    int planes = 0;
    int masking = 0;
    int compression = 0;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t length = big32(b, at + 4);
        const std::string id(reinterpret_cast<const char*>(b.data() + at), 4);
        if (id == "BMHD" && at + 19 <= b.size()) {
            width = static_cast<long>(big16(b, at + 8));
            height = static_cast<long>(big16(b, at + 10));
            masking = b[at + 17];
            planes = b[at + 16] + (masking == 1 ? 1 : 0);
            compression = b[at + 18];
        } else if (id == "BODY") {
            body = at + 8;
            bodyLength = length;
            break;
        }
        at += 8 + std::size_t{length} + (length & 1);
    }
    if (body == 0 || compression != 1) {
        return;
    }
    const bool chunky = b[8] == 'P';
    const long rowBytes = (width + 15) / 16 * 2;
    // A PBM with a mask has no layout that its description settles: its
    // rows are taken as SDL2_image takes them, 16 pixels a unit.
    const long unit = !chunky ? rowBytes : masking == 1 ? rowBytes * 8 : width + (width & 1);
    const long units = chunky ? height : height * planes;
    const std::size_t end = std::min(b.size(), body + bodyLength);
    std::size_t at = body;
    for (long u = 0; u < units; ++u) {
        for (long done = 0; done < unit;) {
            if (at >= end) {
                endsEarly();
            }
            const auto n = static_cast<std::int8_t>(b[at++]);
            if (n == -128) {
                continue;
            }
            const long count = n >= 0 ? n + 1 : 1 - n;
            if (done + count > unit) {
                bad("a run of its run-length data goes past the end of row " +
                    std::to_string((chunky ? u : u / planes) + 1));
            }
            at += n >= 0 ? static_cast<std::size_t>(count) : 1;
            if (at > end) {
                endsEarly();
            }
            done += count;
        }
    }
}

}  // namespace

void checkImageData(InputKind kind, Bytes bytes) {
    switch (kind) {
    case InputKind::bmp:
        checkBmp(bytes);
        break;
    case InputKind::pcx:
        checkPcx(bytes);
        break;
    case InputKind::tga:
        checkTga(bytes);
        break;
    case InputKind::ilbm:
        checkIlbm(bytes);
        break;
    case InputKind::png:
    case InputKind::gif:
    case InputKind::qoi:
    case InputKind::picture:
    case InputKind::raw:
    case InputKind::json:
    case InputKind::other:
        break;
    }
}

}  // namespace picture_tools
