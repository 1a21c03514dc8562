// SDL2_image's decoders over the bytes in memory.
//
// SDL2_image's loaders return what they could decode of a file that ends
// too soon, with no error, so the bytes are handed to them through a
// reader of our own that notes any read past their end: such a file is
// refused as cut short. The same reader looks for interrupts now and then.
// The QOI decoder reads to the end whatever the file holds, so a QOI file
// is known whole by the end marker that its format puts last instead.
// ILBM rows are padded to 16 pixels and SDL2_image hands over the padded
// width, so the size that the header declares is the one taken. A PBM's
// rows are padded less than SDL2_image expects, so it is given the file
// rewritten (pbm_rows.h).
#include "picture_tools/input/sdl_image_decoder.h"

#include "picture_tools/input/memory_reader.h"
#include "picture_tools/input/pbm_rows.h"
#include "picture_tools/picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace picture_tools {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint8_t qoiEndMarker[] = {0, 0, 0, 0, 0, 0, 0, 1};

// The callbacks below find their state through data1, which load() points at reader_, so they work
// only on an SDL_RWops set up there.
MemoryReader& readerOf(SDL_RWops* context) {
    return *static_cast<MemoryReader*>(context->hidden.unknown.data1);
}

Sint64 sizeOf(SDL_RWops* context) {
    return static_cast<Sint64>(readerOf(context).bytes.size());
}

// A position past the end is clamped and not noted as an overrun; only a later read there is. With
// 100 bytes, a seek to 10 past the end gives wanted 110 and position 100. The clamp keeps position
// within bytes, without which the unsigned subtraction in left() would wrap.
Sint64 seekIn(SDL_RWops* context, Sint64 offset, int whence) {
    MemoryReader& reader = readerOf(context);
    const Sint64 size = static_cast<Sint64>(reader.bytes.size());
    Sint64 base = 0;
    if (whence == RW_SEEK_CUR) {
        base = static_cast<Sint64>(reader.position);
    } else if (whence == RW_SEEK_END) {
        base = size;
    }
    const Sint64 wanted = base + offset;
    if (wanted < 0) {
        // SDL_SetError returns -1, which is also how a seek reports failure; the position stays
        // where it was.
        return SDL_SetError("seek before the start");
    }
    reader.position = static_cast<std::size_t>(std::min(wanted, size));
    return static_cast<Sint64>(reader.position);
}

// Hands over whole items only, and returns their number. With 10 bytes left, 3 items of 4 bytes
// are more than 10 / 4 = 2, so overran is set, 8 bytes are copied and 2 is returned.
size_t readFrom(SDL_RWops* context, void* into, size_t size, size_t count) {
    MemoryReader& reader = readerOf(context);
    // A size of 0 must leave here, before the divisions by size.
    if (reader.interrupted || size == 0 || count == 0) {
        return 0;
    }
    std::size_t whole = count;
    // Dividing what is left, rather than multiplying size by count, cannot overflow.
    if (count > reader.left() / size) {
        reader.overran = true;
        whole = reader.left() / size;
    }
    return reader.copy(into, whole * size) ? whole : 0;
}

size_t writeTo(SDL_RWops*, const void*, size_t, size_t) {
    SDL_SetError("read only");
    return 0;
}

// Frees the SDL_RWops alone; the reader is a member of the decoder and outlives it.
int closeReader(SDL_RWops* context) {
    SDL_FreeRW(context);
    return 0;
}

// The loaders leave source open whether they succeed or not, so closing it stays with load().
SDL_Surface* decode(InputKind kind, SDL_RWops* source) {
    switch (kind) {
    case InputKind::bmp:
        return IMG_LoadBMP_RW(source);
    case InputKind::pcx:
        return IMG_LoadPCX_RW(source);
    case InputKind::ilbm:
        return IMG_LoadLBM_RW(source);
    case InputKind::qoi:
        return IMG_LoadQOI_RW(source);
    case InputKind::tga:
        return IMG_LoadTGA_RW(source);
    case InputKind::png:
    case InputKind::gif:
    case InputKind::picture:
    case InputKind::raw:
    case InputKind::json:
    case InputKind::other:
        break;
    }
    SDL_SetError("no decoder for it");
    return nullptr;
}

class SdlImageDecoder final : public RasterSource {
public:
    // The name is copied but the bytes are only viewed, so they must stay valid until header() has
    // decoded them.
    SdlImageDecoder(Bytes bytes, InputKind kind, DeclaredSize declared, std::string_view name,
                    host::InterruptSource& interrupts)
        : kind_(kind), declared_(declared), name_(name) {
        reader_.bytes = bytes;
        reader_.interrupts = &interrupts;
    }
    ~SdlImageDecoder() override {
        if (surface_ != nullptr) {
            SDL_FreeSurface(surface_);
        }
    }
    SdlImageDecoder(const SdlImageDecoder&) = delete;
    SdlImageDecoder& operator=(const SdlImageDecoder&) = delete;

    // The first call decodes the whole image. It must come before rows(), which relies on the
    // surface and on the size and palette kept in header_.
    RasterHeader header() override {
        if (surface_ == nullptr) {
            load();
        }
        header_ = {};
        // The smaller of the two sizes drops padding and keeps rows() inside the surface: 20
        // declared on a surface 32 wide gives 20, while 40 declared gives 32.
        header_.width = std::min<long>(declared_.width, surface_->w);
        header_.height = std::min<long>(declared_.height, surface_->h);
        const SDL_PixelFormat* format = surface_->format;
        header_.indexed = SDL_ISPIXELFORMAT_INDEXED(format->format) && format->palette != nullptr;
        if (header_.indexed) {
            for (int i = 0; i < format->palette->ncolors; ++i) {
                const SDL_Color& c = format->palette->colors[i];
                header_.palette.push_back({c.r, c.g, c.b, c.a});
            }
            // On an indexed surface the colour key is a palette index, so its transparency moves
            // into that entry's alpha, where callers expect it. A key past the palette is ignored.
            Uint32 key = 0;
            if (SDL_GetColorKey(surface_, &key) == 0 && key < header_.palette.size()) {
                header_.palette[key].alpha = 0;
            }
        }
        return header_;
    }

    // One buffer serves every row, so take must copy whatever it wants to keep after it returns.
    void rows(const std::function<void(long y, const std::uint8_t* row)>& take) override {
        const bool locked = SDL_MUSTLOCK(surface_);
        if (locked && SDL_LockSurface(surface_) != 0) {
            fail("cannot read the decoded image");
        }
        // Unlocks on every way out, including when take or fail() throws.
        struct Unlock {
            SDL_Surface* surface;
            bool locked;
            ~Unlock() {
                if (locked) {
                    SDL_UnlockSurface(surface);
                }
            }
        } unlock{surface_, locked};
        const SDL_PixelFormat* format = surface_->format;
        const int bits = format->BitsPerPixel;
        const bool lowBitFirst = SDL_PIXELORDER(format->format) == SDL_BITMAPORDER_4321;
        std::vector<std::uint8_t> row(static_cast<std::size_t>(header_.width) * 4);
        for (long y = 0; y < header_.height; ++y) {
            // Rows lie pitch bytes apart, which may be more than their pixels fill.
            const auto* source = static_cast<const std::uint8_t*>(surface_->pixels) +
                                 static_cast<std::size_t>(y) * surface_->pitch;
            if (!header_.indexed) {
                // RGBA32 names the byte order red, green, blue, alpha in memory on any platform,
                // which is the order RasterHeader promises.
                if (SDL_ConvertPixels(static_cast<int>(header_.width), 1, format->format, source,
                                      surface_->pitch, SDL_PIXELFORMAT_RGBA32, row.data(),
                                      static_cast<int>(row.size())) != 0) {
                    fail("cannot convert its pixels");
                }
            } else if (bits == 8) {
                std::memcpy(row.data(), source, static_cast<std::size_t>(header_.width));
            } else {
                // 1, 2 or 4 bits a pixel, packed into bytes.
                const int perByte = 8 / bits;
                const int mask = (1 << bits) - 1;
                for (long x = 0; x < header_.width; ++x) {
                    const int slot = static_cast<int>(x % perByte);
                    // For 4 bits a pixel, x = 3 is slot 1 of byte 1: the shift is 8 - 4 - 4 = 0
                    // when the first pixel has the high bits, and 4 when it has the low ones.
                    const int shift = lowBitFirst ? slot * bits : 8 - bits - slot * bits;
                    row[static_cast<std::size_t>(x)] =
                        static_cast<std::uint8_t>((source[x / perByte] >> shift) & mask);
                }
            }
            take(y, row.data());
        }
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw ToolError(what + ": " + SDL_GetError());
    }

    // Leaves a usable surface in surface_ or throws. The order of the checks after decoding
    // decides which error is reported.
    void load() {
        const bool readsToTheEnd = kind_ == InputKind::qoi;
        // The size is compared first, so that the pointer to the last eight bytes cannot fall
        // before the start.
        if (readsToTheEnd &&
            (reader_.bytes.size() < sizeof qoiEndMarker ||
             std::memcmp(reader_.bytes.data() + reader_.bytes.size() - sizeof qoiEndMarker,
                         qoiEndMarker, sizeof qoiEndMarker) != 0)) {
            throw ToolError("the file ends before the " + name_ + " image does");
        }
        if (kind_ == InputKind::ilbm) {
            if (std::optional<std::vector<std::uint8_t>> rewritten =
                    pbmForSdlImage(reader_.bytes)) {
                // The member must own the rewritten bytes before the reader views them, since they
                // are read after this block ends.
                rewritten_ = std::move(*rewritten);
                reader_.bytes = rewritten_;
            }
        }
        SDL_RWops* source = SDL_AllocRW();
        if (source == nullptr) {
            throw ToolError("out of memory");
        }
        source->type = SDL_RWOPS_UNKNOWN;
        source->size = sizeOf;
        source->seek = seekIn;
        source->read = readFrom;
        source->write = writeTo;
        source->close = closeReader;
        source->hidden.unknown.data1 = &reader_;
        // Clears any earlier message, so that the reason given below is not left over from another
        // call.
        SDL_ClearError();
        surface_ = decode(kind_, source);
        // Closed before the checks, as the throws below would otherwise leak it.
        SDL_RWclose(source);
        // Checked first, because reads after an interrupt return nothing and the decoder's failure
        // would pass for a damaged file.
        if (reader_.interrupted) {
            throw Interrupted{};
        }
        const std::string& name = name_;
        // Comes before the null check, so that a short file is refused even when the decoder
        // returned a surface for it.
        if (reader_.overran && !readsToTheEnd) {
            throw ToolError("the file ends before the " + name + " image does");
        }
        if (surface_ == nullptr) {
            const std::string reason = SDL_GetError();
            throw ToolError("cannot read the " + name + " image" +
                            (reason.empty() ? std::string() : ": " + reason));
        }
        if (surface_->w <= 0 || surface_->h <= 0 || surface_->pixels == nullptr) {
            throw ToolError("the " + name + " image holds no pixel");
        }
    }

    InputKind kind_;
    DeclaredSize declared_;
    std::string name_;
    std::vector<std::uint8_t> rewritten_;  // what reader_ reads, when not the file itself
    MemoryReader reader_;
    SDL_Surface* surface_ = nullptr;
    RasterHeader header_;
};

}  // namespace

// Nothing is decoded here; a broken file shows only when header() is called.
std::unique_ptr<RasterSource> sdlImageDecoder(Bytes bytes, InputKind kind, DeclaredSize declared,
                                              std::string_view formatName,
                                              host::InterruptSource& interrupts) {
    return std::make_unique<SdlImageDecoder>(bytes, kind, declared, formatName, interrupts);
}

}  // namespace picture_tools
