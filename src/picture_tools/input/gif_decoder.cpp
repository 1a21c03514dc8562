// giflib over the bytes in memory, record by record up to the first image.
#include "picture_tools/input/gif_decoder.h"

#include "picture_tools/input/gif_screen.h"
#include "picture_tools/input/memory_reader.h"
#include "picture_tools/picture.h"

#include <gif_lib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace picture_tools {

namespace {

using Bytes = std::span<const std::uint8_t>;

// The read callback that giflib calls for its input. It can only answer with a byte count, so the
// reason for a short read stays in the reader's flags, where fail() finds it. With 5 bytes wanted
// and 3 left, it sets overran, copies 3 and returns 3.
int readFrom(GifFileType* gif, GifByteType* into, int wanted) {
    MemoryReader& reader = *static_cast<MemoryReader*>(gif->UserData);
    if (reader.interrupted || wanted <= 0) {
        return 0;
    }
    std::size_t taken = static_cast<std::size_t>(wanted);
    if (taken > reader.left()) {
        reader.overran = true;
        taken = reader.left();
    }
    return reader.copy(into, taken) ? static_cast<int>(taken) : 0;
}

class GifDecoder final : public RasterSource {
public:
    GifDecoder(Bytes bytes, host::InterruptSource& interrupts) {
        reader_.bytes = bytes;
        reader_.interrupts = &interrupts;
    }
    ~GifDecoder() override {
        // gif_ is still null when header() was never called or DGifOpen failed.
        if (gif_ != nullptr) {
            int ignored = 0;
            DGifCloseFile(gif_, &ignored);
        }
    }
    // giflib keeps the address of reader_ and gif_ is closed by its one owner, so a copy would
    // read through the wrong object and close twice.
    GifDecoder(const GifDecoder&) = delete;
    GifDecoder& operator=(const GifDecoder&) = delete;

    RasterHeader header() override {
        // An empty frame means nothing is decoded yet; later calls reuse the screen instead of
        // opening the GIF again. rows() does not load, so header() has to come first.
        if (screen_.framePixels().empty()) {
            load();
        }
        return screen_.header();
    }

    void rows(const std::function<void(long y, const std::uint8_t* row)>& take) override {
        screen_.rows(take);
    }

private:
    [[noreturn]] void fail(int error) const {
        // The interrupt is tested first because readFrom answers it with 0 bytes, which giflib
        // takes for a failed read; the next test would then report a file cut short.
        if (reader_.interrupted) {
            throw Interrupted{};
        }
        if (reader_.overran || error == D_GIF_ERR_READ_FAILED) {
            throw ToolError("the file ends before the GIF image does");
        }
        const char* reason = GifErrorString(error);
        throw ToolError(std::string("cannot read the GIF image: ") +
                        (reason != nullptr ? reason : "unknown error"));
    }

    void check(int result) const {
        if (result == GIF_ERROR) {
            fail(gif_->Error);
        }
    }

    void load() {
        int error = 0;
        gif_ = DGifOpen(&reader_, readFrom, &error);
        if (gif_ == nullptr) {
            fail(error);
        }
        // Matches no table index, so without a graphic control extension every colour stays
        // opaque. If several come before the image, the last one decides.
        int transparent = NO_TRANSPARENT_COLOR;
        for (;;) {
            GifRecordType record = UNDEFINED_RECORD_TYPE;
            check(DGifGetRecordType(gif_, &record));
            if (record == TERMINATE_RECORD_TYPE) {
                throw ToolError("the GIF file holds no image");
            }
            if (record == EXTENSION_RECORD_TYPE) {
                int code = 0;
                GifByteType* block = nullptr;
                check(DGifGetExtension(gif_, &code, &block));
                if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
                    GraphicsControlBlock control{};
                    // block[0] is the length of the sub-block and its data starts after it.
                    if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
                        transparent = control.TransparentColor;
                    }
                }
                // The remaining sub-blocks must be read up to the null block, or the next record
                // type would be read from the middle of the extension.
                while (block != nullptr) {
                    check(DGifGetExtensionNext(gif_, &block));
                }
                continue;
            }
            if (record == IMAGE_DESC_RECORD_TYPE) {
                check(DGifGetImageDesc(gif_));
                readImage(transparent);
                return;
            }
        }
    }

    void readImage(int transparent) {
        const GifImageDesc& image = gif_->Image;
        const ColorMapObject* map = image.ColorMap != nullptr ? image.ColorMap : gif_->SColorMap;
        if (map == nullptr || map->Colors == nullptr) {
            throw ToolError("the GIF image has no colour table");
        }
        if (image.Width <= 0 || image.Height <= 0) {
            throw ToolError("the GIF image holds no pixel");
        }
        std::vector<Rgba> table;
        for (int i = 0; i < map->ColorCount; ++i) {
            const GifColorType& c = map->Colors[i];
            table.push_back(
                {c.Red, c.Green, c.Blue, i == transparent ? std::uint8_t{0} : std::uint8_t{255}});
        }
        screen_.place(gif_->SWidth, gif_->SHeight, image.Left, image.Top, image.Width, image.Height,
                      std::move(table), transparent);
        std::vector<std::uint8_t>& pixels = screen_.framePixels();
        // giflib hands out lines in the order they are stored, and y says where each belongs in
        // the frame: with a width of 10, row 3 starts at pixel 30.
        forEachGifRow(image.Height, image.Interlace, [&](long y) {
            check(
                DGifGetLine(gif_, &pixels[static_cast<std::size_t>(y * image.Width)], image.Width));
        });
    }

    MemoryReader reader_;
    GifFileType* gif_ = nullptr;
    GifScreen screen_;
};

}  // namespace

std::unique_ptr<RasterSource> gifDecoder(Bytes bytes, host::InterruptSource& interrupts) {
    return std::make_unique<GifDecoder>(bytes, interrupts);
}

}  // namespace picture_tools
