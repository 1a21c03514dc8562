// Writing GIFs into memory with giflib's line-by-line encoder, so that an
// animation of many large frames needs one row of memory, not a frame.
#include "picture_tools/output/gif_output.h"

#include "console/screen/palette.h"
#include "picture_tools/output/png_output.h"

#include <gif_lib.h>

#include <array>
#include <memory>

namespace picture_tools {

namespace {

// The Graphics Control Extension's disposal methods.
constexpr int leaveInPlace = 1;
constexpr int clearToBackground = 2;

// What giflib's UserData points to while it writes. The flag carries a failed allocation past
// giflib, which is C code that no exception may pass through.
struct Output {
    std::string bytes;
    bool outOfMemory = false;
};

int onWrite(GifFileType* gif, const GifByteType* data, int length) {
    auto* output = static_cast<Output*>(gif->UserData);
    try {
        output->bytes.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        output->outOfMemory = true;
        // Fewer bytes than asked for tells giflib that the write failed; encode later turns the
        // flag into bad_alloc.
        return 0;
    }
    return length;
}

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

std::unique_ptr<ColorMapObject, MapDeleter> vgaColourMap() {
    std::array<GifColorType, 256> colours{};
    const auto& vga = console::defaultPalette();
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i] = {console::widenComponent(vga[i * 3]), console::widenComponent(vga[i * 3 + 1]),
                      console::widenComponent(vga[i * 3 + 2])};
    }
    std::unique_ptr<ColorMapObject, MapDeleter> map(
        GifMakeMapObject(static_cast<int>(colours.size()), colours.data()));
    // 256 is a power of two, as giflib demands of a colour map, so null here can only mean that
    // memory ran out.
    if (!map) {
        throw std::bad_alloc();
    }
    return map;
}

// The encoder: opened on an Output, closed (and freed) exactly once.
class Encoder {
public:
    explicit Encoder(Output& output) {
        int error = 0;
        gif_ = EGifOpen(&output, onWrite, &error);
        if (gif_ == nullptr) {
            throw std::bad_alloc();
        }
    }
    // Closes only when close() was not reached, as when an exception leaves encode's block.
    // Closing still writes through onWrite, so the Output must outlive the Encoder.
    ~Encoder() {
        if (gif_ != nullptr) {
            int error = 0;
            EGifCloseFile(gif_, &error);
        }
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    GifFileType* get() { return gif_; }

    // Writes the trailer; false when that or anything before it failed.
    bool close() {
        int error = 0;
        const int status = EGifCloseFile(gif_, &error);
        // Cleared whatever the status, so that the destructor does not close the same file again.
        gif_ = nullptr;
        return status == GIF_OK;
    }

private:
    GifFileType* gif_ = nullptr;
};

// One frame: its control block when it has one, then its rows. With
// delay_ms negative, a still picture, which needs a control block only
// for its transparency.
bool putFrame(GifFileType* gif, const Colours& colours, const GifStyle& style, long delay_ms,
              std::vector<GifPixelType>& row) {
    if (delay_ms >= 0 || style.transparentZero) {
        GraphicsControlBlock control{};
        // With transparency the old frame must be wiped first, or it would show through index 0 of
        // the next; opaque frames simply cover each other.
        control.DisposalMode = style.transparentZero ? clearToBackground : leaveInPlace;
        control.UserInputFlag = false;
        // GIF counts in hundredths of a second, in 16 bits: 655350 ms gives 65535, the largest
        // that fits, and 25 ms would be cut to 2.
        control.DelayTime = delay_ms >= 0 ? static_cast<int>(delay_ms / 10) : 0;
        control.TransparentColor = style.transparentZero ? 0 : NO_TRANSPARENT_COLOR;
        std::array<GifByteType, 4> extension{};
        // Packs the block into four bytes: flags, delay (low byte first) and transparent index. A
        // transparent frame of 1000 ms gives 9, 100, 0, 0. It applies to the image that follows,
        // so it goes before the descriptor.
        EGifGCBToExtension(&control, extension.data());
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extension.size()),
                             extension.data()) != GIF_OK) {
            return false;
        }
    }
    const int side = pictureSide * style.scale;
    // No colour map of its own, so the frame uses the global one; not interlaced, so the rows
    // below go in plain order from the top.
    if (EGifPutImageDesc(gif, 0, 0, side, side, false, nullptr) != GIF_OK) {
        return false;
    }
    for (int y = 0; y < side; ++y) {
        // At scale 3, y 0 to 2 all paint cell row 0, and y 59, the last, paints row 19.
        paintPictureRow(colours, style.scale, y / style.scale, row.data());
        if (EGifPutLine(gif, row.data(), side) != GIF_OK) {
            return false;
        }
    }
    return true;
}

// The application extension that makes viewers loop the animation for
// ever (a loop count of 0).
bool putLooping(GifFileType* gif) {
    // An array and not a string literal, whose closing zero would make sizeof 12 where the block
    // must have 11 bytes.
    static constexpr GifByteType name[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static constexpr GifByteType forever[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof name, name) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof forever, forever) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

std::string encode(const std::vector<const Colours*>& frames, const GifStyle& style,
                   long delay_ms) {
    Output output;
    const auto map = vgaColourMap();
    const int side = pictureSide * style.scale;
    std::vector<GifPixelType> row(static_cast<std::size_t>(side));
    bool written = false;
    {
        Encoder encoder(output);
        GifFileType* gif = encoder.get();
        // Extensions need version 89a. This has to come before the screen descriptor, since that
        // call writes the file's signature.
        EGifSetGifVersion(gif, delay_ms >= 0 || style.transparentZero);
        written = EGifPutScreenDesc(gif, side, side, 8, 0, map.get()) == GIF_OK &&
                  (delay_ms < 0 || putLooping(gif));
        for (const Colours* frame : frames) {
            // After the first failure the remaining frames are skipped.
            written = written && putFrame(gif, *frame, style, delay_ms, row);
        }
        // close() stands first so that it runs even when written is already false.
        written = encoder.close() && written;
    }
    // Asked before written, because a failed allocation makes writes fail too and should be
    // reported as what it is.
    if (output.outOfMemory) {
        throw std::bad_alloc();
    }
    if (!written) {
        throw ToolError("cannot make the GIF");
    }
    // A member is not moved out by a plain return, so without std::move the whole GIF would be
    // copied.
    return std::move(output.bytes);
}

}  // namespace

std::string pictureGif(const Colours& colours, const GifStyle& style) {
    return encode({&colours}, style, -1);
}

std::string animatedGif(const std::vector<Colours>& frames, const GifStyle& style, long delay_ms) {
    // Pointers spare a copy of each frame; they stay valid because frames outlives the call to
    // encode.
    std::vector<const Colours*> pointers;
    pointers.reserve(frames.size());
    for (const Colours& frame : frames) {
        pointers.push_back(&frame);
    }
    return encode(pointers, style, delay_ms);
}

}  // namespace picture_tools
