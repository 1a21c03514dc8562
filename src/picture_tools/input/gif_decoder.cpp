// giflib over the bytes in memory, record by record up to the first image.
#include "picture_tools/input/gif_decoder.h"

#include "picture_tools/colours/pixel_values.h"
#include "picture_tools/picture.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace picture_tools {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t interruptStride = 64 * 1024;

struct Reader {
    Bytes bytes;
    std::size_t position = 0;
    bool overran = false;
    bool interrupted = false;
    std::size_t sinceLook = 0;
    host::InterruptSource* interrupts = nullptr;
};

int readFrom(GifFileType* gif, GifByteType* into, int wanted) {
    Reader& reader = *static_cast<Reader*>(gif->UserData);
    if (reader.interrupted || wanted <= 0) {
        return 0;
    }
    const std::size_t left = reader.bytes.size() - reader.position;
    std::size_t taken = static_cast<std::size_t>(wanted);
    if (taken > left) {
        reader.overran = true;
        taken = left;
    }
    std::memcpy(into, reader.bytes.data() + reader.position, taken);
    reader.position += taken;
    reader.sinceLook += taken + 1;
    if (reader.sinceLook >= interruptStride) {
        reader.sinceLook = 0;
        if (reader.interrupts->takeInterrupt() != host::Interrupt::none) {
            reader.interrupted = true;
            return 0;
        }
    }
    return static_cast<int>(taken);
}

class GifDecoder final : public RasterSource {
public:
    GifDecoder(Bytes bytes, host::InterruptSource& interrupts) {
        reader_.bytes = bytes;
        reader_.interrupts = &interrupts;
    }
    ~GifDecoder() override {
        if (gif_ != nullptr) {
            int ignored = 0;
            DGifCloseFile(gif_, &ignored);
        }
    }
    GifDecoder(const GifDecoder&) = delete;
    GifDecoder& operator=(const GifDecoder&) = delete;

    RasterHeader header() override {
        if (pixels_.empty()) {
            load();
        }
        return header_;
    }

    void rows(const std::function<void(long y, const std::uint8_t* row)>& take) override {
        if (frame_.width == header_.width && frame_.height == header_.height) {
            for (long y = 0; y < header_.height; ++y) {
                take(y, &pixels_[static_cast<std::size_t>(y * frame_.width)]);
            }
            return;
        }
        // The screen around the frame: the fill index, or transparent
        // pixels when the image goes by colour.
        const std::size_t pixelBytes = header_.indexed ? 1 : 4;
        std::vector<std::uint8_t> row(static_cast<std::size_t>(header_.width) * pixelBytes);
        for (long y = 0; y < header_.height; ++y) {
            const bool inFrame = y >= frame_.top && y < frame_.top + frame_.height;
            const std::uint8_t* framed =
                inFrame ? &pixels_[static_cast<std::size_t>((y - frame_.top) * frame_.width)]
                        : nullptr;
            for (long x = 0; x < header_.width; ++x) {
                const bool inside =
                    framed != nullptr && x >= frame_.left && x < frame_.left + frame_.width;
                const std::uint8_t index = inside ? framed[x - frame_.left] : fill_;
                if (header_.indexed) {
                    row[static_cast<std::size_t>(x)] = index;
                    continue;
                }
                std::uint8_t* pixel = &row[static_cast<std::size_t>(x) * 4];
                if (!inside) {
                    std::fill_n(pixel, 4, std::uint8_t{0});
                } else if (index < colours_.size()) {
                    const Rgba& c = colours_[index];
                    pixel[0] = c.red;
                    pixel[1] = c.green;
                    pixel[2] = c.blue;
                    pixel[3] = c.alpha;
                } else {
                    throw ToolError("pixel (row " + std::to_string(y + 1) + ", column " +
                                    std::to_string(x + 1) + ") is index " + std::to_string(index) +
                                    ", past the end of the palette of " +
                                    std::to_string(colours_.size()) + " entries");
                }
            }
            take(y, row.data());
        }
    }

private:
    [[noreturn]] void fail(int error) const {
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
                    if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
                        transparent = control.TransparentColor;
                    }
                }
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
        frame_ = {image.Left, image.Top, image.Width, image.Height};
        header_.width = std::max<long>(gif_->SWidth, frame_.left + frame_.width);
        header_.height = std::max<long>(gif_->SHeight, frame_.top + frame_.height);
        header_.indexed = true;
        for (int i = 0; i < map->ColorCount; ++i) {
            const GifColorType& c = map->Colors[i];
            header_.palette.push_back(
                {c.Red, c.Green, c.Blue, i == transparent ? std::uint8_t{0} : std::uint8_t{255}});
        }
        const bool coversScreen = frame_.width == header_.width && frame_.height == header_.height;
        if (!coversScreen) {
            if (transparent >= 0 && transparent < map->ColorCount) {
                fill_ = static_cast<std::uint8_t>(transparent);
            } else if (!isVgaPalette(header_.palette)) {
                // No entry stands for nothing: the rows go as colours.
                colours_ = std::move(header_.palette);
                header_.palette.clear();
                header_.indexed = false;
            }
            // else: index 0, which on the VGA palette is colour 0.
        }
        pixels_.resize(static_cast<std::size_t>(frame_.width * frame_.height));
        // An interlaced frame comes in four passes: every 8th row from 0,
        // every 8th from 4, every 4th from 2, every 2nd from 1.
        constexpr long starts[] = {0, 4, 2, 1};
        constexpr long steps[] = {8, 8, 4, 2};
        const int passes = image.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const long start = image.Interlace ? starts[pass] : 0;
            const long step = image.Interlace ? steps[pass] : 1;
            for (long y = start; y < frame_.height; y += step) {
                check(DGifGetLine(gif_, &pixels_[static_cast<std::size_t>(y * frame_.width)],
                                  image.Width));
            }
        }
    }

    struct Frame {
        long left = 0;
        long top = 0;
        long width = 0;
        long height = 0;
    };

    Reader reader_;
    GifFileType* gif_ = nullptr;
    RasterHeader header_;
    Frame frame_;
    std::vector<std::uint8_t> pixels_;  // the frame's indexes
    std::uint8_t fill_ = 0;             // the screen around the frame, read by index
    std::vector<Rgba> colours_;         // the colour table, when read by colour
};

}  // namespace

std::unique_ptr<RasterSource> gifDecoder(Bytes bytes, host::InterruptSource& interrupts) {
    return std::make_unique<GifDecoder>(bytes, interrupts);
}

}  // namespace picture_tools
