// The GIF format's blocks, and its variable-length LZW codes: least
// significant bit first, from code size + 1 bits up to 12, a clear code
// that starts the table anew and an end code.
#include "picture_tools/page/gif_reader.h"

#include "picture_tools/input/gif_screen.h"
#include "picture_tools/picture.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace picture_tools::page {

namespace {

using Bytes = std::span<const std::uint8_t>;

// The bytes consumed between two looks at the interrupt source.
constexpr std::size_t interruptStride = 64 * 1024;
// The largest code that 12 bits can hold; the decoder's tables have one entry more, for code 0.
constexpr int largestCode = 4095;

[[noreturn]] void endsEarly() {
    throw ToolError("the file ends before the GIF image does");
}

[[noreturn]] void defective(const char* why) {
    throw ToolError(std::string("cannot read the GIF image: ") + why);
}

// A cursor over the file that checks each read against the end and looks for an interrupt as bytes
// are consumed, so the loops that read through it need no look of their own.
class Input {
public:
    Input(Bytes bytes, host::InterruptSource& interrupts)
        : bytes_(bytes), interrupts_(interrupts) {}

    std::uint8_t byte() {
        if (at_ >= bytes_.size()) {
            endsEarly();
        }
        look(1);
        return bytes_[at_++];
    }
    unsigned little16() {
        const unsigned low = byte();
        return low | unsigned{byte()} << 8;
    }
    Bytes take(std::size_t count) {
        // at_ never passes the size, so the subtraction can't wrap, whereas at_ + count might.
        if (count > bytes_.size() - at_) {
            endsEarly();
        }
        look(count);
        // A view into the file's bytes, not a copy.
        const Bytes taken = bytes_.subspan(at_, count);
        at_ += count;
        return taken;
    }
    // The data sub-blocks of an extension, up to the empty one.
    void skipSubBlocks() {
        for (std::uint8_t length = byte(); length != 0; length = byte()) {
            take(length);
        }
    }

private:
    void look(std::size_t count) {
        sinceLook_ += count;
        if (sinceLook_ >= interruptStride) {
            sinceLook_ = 0;
            if (interrupts_.takeInterrupt() != host::Interrupt::none) {
                throw Interrupted{};
            }
        }
    }

    Bytes bytes_;
    host::InterruptSource& interrupts_;
    std::size_t at_ = 0;
    std::size_t sinceLook_ = 0;
};

// The codes of an image's data sub-blocks, in turn.
class CodeStream {
public:
    explicit CodeStream(Input& input) : input_(input) {}

    // Takes the lowest bits of buffer_ and refills it a byte at a time above those held. With
    // 3-bit codes, bytes 8C 2D (hex) give 4, then 1, then 6, the last from two bits of the first
    // byte and one of the second. Codes have at most 12 bits, so no more than 19 are ever held.
    int next(int bits) {
        while (held_ < bits) {
            // A code may straddle two sub-blocks: the length byte is read in between and the held
            // bits stay.
            if (blockLeft_ == 0) {
                blockLeft_ = input_.byte();
                if (blockLeft_ == 0) {
                    // The data ended with codes still to come.
                    ended_ = true;
                    endsEarly();
                }
            }
            buffer_ |= std::uint32_t{input_.byte()} << held_;
            held_ += 8;
            --blockLeft_;
        }
        const int code = static_cast<int>(buffer_ & ((1u << bits) - 1));
        buffer_ >>= bits;
        held_ -= bits;
        return code;
    }

    // Past the rest of the data, to its empty sub-block.
    void finish() {
        if (ended_) {
            return;
        }
        // The pixels may be complete before the data is, so what is left of the current sub-block
        // goes first, then the others.
        input_.take(blockLeft_);
        input_.skipSubBlocks();
    }

private:
    Input& input_;
    std::uint32_t buffer_ = 0;
    int held_ = 0;
    std::size_t blockLeft_ = 0;
    bool ended_ = false;
};

// Decodes count pixels of LZW data with the minimum code size.
std::vector<std::uint8_t> decodePixels(Input& input, int codeSize, std::size_t count) {
    // With code size 2, codes 0 to 3 are pixels, 4 is clear, 5 is end, 6 is the first to be made,
    // and reading starts with 3 bits.
    const int clear = 1 << codeSize;
    const int end = clear + 1;
    // Each made code is the string of its prefix code plus one pixel, its suffix. first keeps the
    // string's opening pixel, so that it can be had without walking the chain.
    std::array<std::uint16_t, largestCode + 1> prefix{};
    std::array<std::uint8_t, largestCode + 1> suffix{};
    std::array<std::uint8_t, largestCode + 1> first{};
    for (int code = 0; code < clear; ++code) {
        suffix[static_cast<std::size_t>(code)] = static_cast<std::uint8_t>(code);
        first[static_cast<std::size_t>(code)] = static_cast<std::uint8_t>(code);
    }
    std::vector<std::uint8_t> pixels;
    pixels.reserve(count);
    std::vector<std::uint8_t> string;
    CodeStream codes(input);
    int bits = codeSize + 1;
    int next = clear + 2;
    // -1 means that no code has come since the start or the last clear code, so there is no string
    // to extend yet.
    int previous = -1;
    // The pixel count ends the loop, not the end code; an end code met in here has come too soon.
    while (pixels.size() < count) {
        const int code = codes.next(bits);
        if (code == clear) {
            bits = codeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end) {
            defective("Image EOF detected before image complete");
        }
        // The first code after a clear must be a pixel by itself. It is written out and makes no
        // table entry, as that takes two strings.
        if (previous < 0) {
            if (code > clear) {
                defective("Image is defective, decoding aborted");
            }
            pixels.push_back(static_cast<std::uint8_t>(code));
            previous = code;
            continue;
        }
        // A code may be at most the one about to be made, and that one only while the table has
        // room for it.
        if (code > next || (code == next && next > largestCode)) {
            defective("Image is defective, decoding aborted");
        }
        // The string of code (or, for the code about to be made, of the
        // previous one and its first pixel), written backwards.
        const int known = code < next ? code : previous;
        string.clear();
        // With code size 2, the codes 4, 1, 6 bring 6 before it is made: it is the string of 1 and
        // its first pixel again, so the three codes yield 1, 1, 1.
        if (code == next) {
            string.push_back(first[static_cast<std::size_t>(previous)]);
        }
        // Follows the prefixes down to a single pixel. A prefix is always a lower code than the
        // one made from it, so the walk ends.
        for (int c = known; c >= 0;) {
            string.push_back(suffix[static_cast<std::size_t>(c)]);
            c = c < clear ? -1 : prefix[static_cast<std::size_t>(c)];
        }
        // Reversed, the string reads forwards; it is cut if it is longer than the pixels still
        // wanted.
        for (auto pixel = string.rbegin(); pixel != string.rend() && pixels.size() < count;
             ++pixel) {
            pixels.push_back(*pixel);
        }
        // The new entry is the previous string and the first pixel of this one, which is
        // string.back() because the string is backwards. A full table stays as it is, and still
        // decodes, until a clear code comes.
        if (next <= largestCode) {
            prefix[static_cast<std::size_t>(next)] = static_cast<std::uint16_t>(previous);
            suffix[static_cast<std::size_t>(next)] = string.back();
            first[static_cast<std::size_t>(next)] = first[static_cast<std::size_t>(previous)];
            ++next;
            // Once code 7 is made, next is 8 and the following code is read with 4 bits. At 12
            // bits the width stops growing.
            if (next == 1 << bits && bits < 12) {
                ++bits;
            }
        }
        previous = code;
    }
    codes.finish();
    return pixels;
}

class GifReader final : public RasterSource {
public:
    GifReader(Bytes bytes, host::InterruptSource& interrupts) : input_(bytes, interrupts) {}

    // Decodes at the first call; later calls answer from screen_.
    RasterHeader header() override {
        if (!read_) {
            load();
            read_ = true;
        }
        return screen_.header();
    }

    void rows(const std::function<void(long y, const std::uint8_t* row)>& take) override {
        // Makes sure that the frame is decoded, so rows() may be called first.
        header();
        screen_.rows(take);
    }

private:
    static std::vector<Rgba> colourTable(Input& input, std::uint8_t packed) {
        // The low three bits give 2 to 256 entries: 0x87 gives 2 << 7 = 256.
        std::vector<Rgba> table(std::size_t{2} << (packed & 0x07));
        const Bytes bytes = input.take(table.size() * 3);
        for (std::size_t i = 0; i < table.size(); ++i) {
            table[i] = {bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2], 255};
        }
        return table;
    }

    void load() {
        const Bytes signature = input_.take(6);
        // Only the first three bytes are compared; the version after them is passed over.
        if (signature[0] != 'G' || signature[1] != 'I' || signature[2] != 'F') {
            defective("Data is not in GIF format");
        }
        screenWidth_ = input_.little16();
        screenHeight_ = input_.little16();
        const std::uint8_t packed = input_.byte();
        input_.take(2);  // background colour, aspect
        std::vector<Rgba> global;
        if ((packed & 0x80) != 0) {
            global = colourTable(input_, packed);
        }
        // Kept across the loop, so a later control extension replaces what an earlier one said.
        int transparent = -1;
        for (;;) {
            const std::uint8_t record = input_.byte();
            if (record == 0x3B) {
                throw ToolError("the GIF file holds no image");
            }
            if (record == 0x21) {
                readExtension(transparent);
                continue;
            }
            if (record != 0x2C) {
                defective("Wrong record type detected");
            }
            // The first image ends the reading; whatever follows it in the file is never looked
            // at.
            readImage(global, transparent);
            return;
        }
    }

    // A Graphic Control Extension of four bytes says the transparent
    // index, or that there is none; any other extension is passed over.
    void readExtension(int& transparent) {
        const std::uint8_t label = input_.byte();
        std::uint8_t length = input_.byte();
        if (label == 0xF9 && length == 4) {
            const Bytes control = input_.take(4);
            transparent = (control[0] & 0x01) != 0 ? control[3] : -1;
            // The length of the next sub-block, which the loop below needs whichever way it got
            // here; 0 ends the extension.
            length = input_.byte();
        }
        while (length != 0) {
            input_.take(length);
            length = input_.byte();
        }
    }

    void readImage(const std::vector<Rgba>& global, int transparent) {
        const long left = input_.little16();
        const long top = input_.little16();
        const long width = input_.little16();
        const long height = input_.little16();
        const std::uint8_t packed = input_.byte();
        // A copy even of the global table, as one entry's alpha may be changed below. A local
        // table stands right after the descriptor, so it has to be read before the code size.
        std::vector<Rgba> table = (packed & 0x80) != 0 ? colourTable(input_, packed) : global;
        if (table.empty()) {
            throw ToolError("the GIF image has no colour table");
        }
        const int codeSize = input_.byte();
        // A limit the decoder relies on too: at 11 the first codes have 12 bits, and the clear
        // code, 2048, is still inside its tables.
        if (codeSize >= 12) {
            endsEarly();  // as giflib, which takes such a size for a failed read
        }
        if (width <= 0 || height <= 0) {
            throw ToolError("the GIF image holds no pixel");
        }
        // An index past the table makes no entry transparent.
        if (transparent >= 0 && static_cast<std::size_t>(transparent) < table.size()) {
            table[static_cast<std::size_t>(transparent)].alpha = 0;
        }
        screen_.place(screenWidth_, screenHeight_, left, top, width, height, std::move(table),
                      transparent);
        const std::vector<std::uint8_t> decoded =
            decodePixels(input_, codeSize, static_cast<std::size_t>(width * height));
        std::vector<std::uint8_t>& pixels = screen_.framePixels();
        if ((packed & 0x40) == 0) {
            pixels = decoded;
            return;
        }
        std::size_t from = 0;
        // Interlaced rows are stored out of order: from steps through the decoded rows as they
        // came, while y says where each belongs.
        forEachGifRow(height, true, [&](long y) {
            std::copy_n(&decoded[from], width, &pixels[static_cast<std::size_t>(y * width)]);
            from += static_cast<std::size_t>(width);
        });
    }

    Input input_;
    bool read_ = false;
    long screenWidth_ = 0;
    long screenHeight_ = 0;
    GifScreen screen_;
};

}  // namespace

// The reader only keeps the span at first; a broken file shows itself at header() or rows(), not
// here.
std::unique_ptr<RasterSource> gifReader(std::span<const std::uint8_t> bytes,
                                        host::InterruptSource& interrupts) {
    return std::make_unique<GifReader>(bytes, interrupts);
}

}  // namespace picture_tools::page
