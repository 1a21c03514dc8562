// The GIF blocks of one still picture, and an LZW encoder: a clear code
// first, codes that grow a bit when the next one to be made no longer
// fits, a clear code again when the table reaches 4095 codes, and the end
// code, in sub-blocks of 255 bytes.
#include "picture_tools/page/gif_writer.h"

#include "console/screen/palette.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace picture_tools::page {

namespace {

constexpr int tableFull = 4095;

// The codes of the strings made since the last clear code, by the string's
// code before its last pixel and that pixel: a table of open addressing,
// twice as large as the codes can be many.
class StringCodes {
public:
    StringCodes() : keys_(size, empty), codes_(size) {}

    void clear() { std::fill(keys_.begin(), keys_.end(), empty); }
    // The string's code, or -1.
    int find(std::uint32_t key) const {
        for (std::size_t i = slot(key);; i = (i + 1) & (size - 1)) {
            if (keys_[i] == empty) {
                return -1;
            }
            if (keys_[i] == key) {
                return codes_[i];
            }
        }
    }
    void insert(std::uint32_t key, int code) {
        std::size_t i = slot(key);
        while (keys_[i] != empty) {
            i = (i + 1) & (size - 1);
        }
        keys_[i] = key;
        codes_[i] = static_cast<std::uint16_t>(code);
    }

private:
    static constexpr std::size_t size = 8192;
    static constexpr std::uint32_t empty = 0xFFFFFFFF;
    static std::size_t slot(std::uint32_t key) { return (key * 2654435761u) >> 19; }

    std::vector<std::uint32_t> keys_;
    std::vector<std::uint16_t> codes_;
};

// Codes into bytes, least significant bit first, in sub-blocks.
class CodeWriter {
public:
    explicit CodeWriter(std::string& out) : out_(out) {}

    void put(int code, int bits) {
        buffer_ |= static_cast<std::uint32_t>(code) << held_;
        held_ += bits;
        while (held_ >= 8) {
            byte(static_cast<std::uint8_t>(buffer_ & 0xFF));
            buffer_ >>= 8;
            held_ -= 8;
        }
    }

    void finish() {
        if (held_ > 0) {
            byte(static_cast<std::uint8_t>(buffer_ & 0xFF));
        }
        flushBlock();
        out_ += '\0';
    }

private:
    void byte(std::uint8_t value) {
        block_.push_back(value);
        if (block_.size() == 255) {
            flushBlock();
        }
    }
    void flushBlock() {
        if (block_.empty()) {
            return;
        }
        out_ += static_cast<char>(block_.size());
        out_.append(block_.begin(), block_.end());
        block_.clear();
    }

    std::string& out_;
    std::uint32_t buffer_ = 0;
    int held_ = 0;
    std::vector<std::uint8_t> block_;
};

void encodePixels(std::string& out, const std::vector<std::uint8_t>& pixels) {
    constexpr int codeSize = 8;
    constexpr int clear = 1 << codeSize;
    constexpr int end = clear + 1;
    out += static_cast<char>(codeSize);
    CodeWriter writer(out);
    int bits = codeSize + 1;
    int running = end + 1;
    StringCodes table;
    // A code, then a bit more for the codes after it once the next code to
    // be made would not fit.
    const auto put = [&](int code) {
        writer.put(code, bits);
        if (running >= 1 << bits && code <= tableFull) {
            ++bits;
        }
    };
    put(clear);
    int current = pixels[0];
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        const std::uint32_t key = static_cast<std::uint32_t>(current) << 8 | pixels[i];
        if (const int found = table.find(key); found >= 0) {
            current = found;
            continue;
        }
        put(current);
        current = pixels[i];
        if (running >= tableFull) {
            put(clear);
            running = end + 1;
            bits = codeSize + 1;
            table.clear();
        } else {
            table.insert(key, running++);
        }
    }
    put(current);
    put(end);
    writer.finish();
}

void appendLittle16(std::string& out, int value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

}  // namespace

std::string pictureGif(const Colours& colours, int scale, bool transparentZero) {
    const int side = pictureSide * scale;
    std::string out = transparentZero ? "GIF89a" : "GIF87a";
    appendLittle16(out, side);
    appendLittle16(out, side);
    // A global table of 256 entries, colour resolution 8 bits; background
    // 0, no aspect ratio.
    out += '\xF7';
    out += '\0';
    out += '\0';
    const auto& vga = console::defaultPalette();
    for (const std::uint8_t component : vga) {
        out += static_cast<char>(console::widenComponent(component));
    }
    if (transparentZero) {
        // Graphic Control Extension: cleared to the background after it is
        // shown, no delay, index 0 transparent.
        out.append("\x21\xF9\x04\x09\x00\x00\x00\x00", 8);
    }
    out += '\x2C';
    appendLittle16(out, 0);
    appendLittle16(out, 0);
    appendLittle16(out, side);
    appendLittle16(out, side);
    out += '\0';  // no local table, not interlaced
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side);
    for (int y = 0; y < side; ++y) {
        paintPictureRow(colours, scale, y / scale, &pixels[static_cast<std::size_t>(y) * side]);
    }
    encodePixels(out, pixels);
    out += '\x3B';
    return out;
}

}  // namespace picture_tools::page
