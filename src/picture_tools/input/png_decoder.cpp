// libpng behind PngDecoder.
//
// libpng reports failures by a long jump. The functions that it may jump
// out of hold nothing that needs cleaning up (everything lives in State),
// and each jump lands in the function that set it.
#include "picture_tools/input/png_decoder.h"

#include "console/files/file_system.h"
#include "picture_tools/picture.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace picture_tools {

namespace {

namespace fs = console::file_system;

// Chunks that a picture does not need, skipped unread, so that a
// compressed text or colour profile takes neither memory nor time. The
// colours are taken as sRGB whatever gAMA, cHRM or iCCP would say.
constexpr png_byte ignoredChunks[] =
    "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0"
    "tEXt\0tIME\0zTXt";
constexpr int ignoredChunkCount = 17;
constexpr png_alloc_size_t largestChunk = 1024 * 1024;

// The file's bytes: read from fd a block at a time, or all in memory.
struct Input {
    int fd = -1;
    std::span<const std::uint8_t> memory;
    std::size_t memoryRead = 0;
    host::InterruptSource* interrupts = nullptr;
    bool interrupted = false;
    std::array<png_byte, 16384> buffer{};
    std::size_t position = 0;
    std::size_t length = 0;
    char message[200] = {};
};

void onError(png_structp png, png_const_charp message) {
    auto* input = static_cast<Input*>(png_get_error_ptr(png));
    std::snprintf(input->message, sizeof input->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void onRead(png_structp png, png_bytep data, size_t wanted) {
    auto* input = static_cast<Input*>(png_get_io_ptr(png));
    while (wanted > 0) {
        if (input->position == input->length) {
            if (input->interrupts->takeInterrupt() != host::Interrupt::none) {
                input->interrupted = true;
                png_error(png, "interrupted");
            }
            if (input->fd < 0) {
                // From memory, a buffer's worth at a time, so that an
                // interrupt is looked for as often as when reading a file.
                const std::size_t taken =
                    std::min(input->buffer.size(), input->memory.size() - input->memoryRead);
                if (taken == 0) {
                    png_error(png, "the file ends before the PNG does");
                }
                std::memcpy(input->buffer.data(), input->memory.data() + input->memoryRead, taken);
                input->memoryRead += taken;
                input->position = 0;
                input->length = taken;
                continue;
            }
            const ssize_t got = ::read(input->fd, input->buffer.data(), input->buffer.size());
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                png_error(png, "the file cannot be read");
            }
            if (got == 0) {
                png_error(png, "the file ends before the PNG does");
            }
            input->position = 0;
            input->length = static_cast<std::size_t>(got);
        }
        const std::size_t taken = std::min(wanted, input->length - input->position);
        std::memcpy(data, input->buffer.data() + input->position, taken);
        input->position += taken;
        data += taken;
        wanted -= taken;
    }
}

}  // namespace

struct PngDecoder::State {
    fs::Descriptor fd;
    Input input;
    png_structp png = nullptr;
    png_infop info = nullptr;
    RasterHeader header;
    std::vector<png_byte> pixels;  // one row, or the whole image when interlaced
    std::vector<png_bytep> rowPointers;

    ~State() { png_destroy_read_struct(&png, &info, nullptr); }

    [[noreturn]] void failed() const {
        if (input.interrupted) {
            throw Interrupted{};
        }
        throw ToolError(std::string("cannot read the PNG: ") + input.message);
    }

    bool readInfo() {
        if (setjmp(png_jmpbuf(png))) {
            return false;
        }
        png_read_info(png, info);
        header.width = png_get_image_width(png, info);
        header.height = png_get_image_height(png, info);
        png_colorp palette = nullptr;
        int entries = 0;
        header.indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
                         png_get_PLTE(png, info, &palette, &entries) != 0;
        if (header.indexed) {
            png_bytep alpha = nullptr;
            int alphas = 0;
            if (png_get_valid(png, info, PNG_INFO_tRNS) == 0 ||
                png_get_tRNS(png, info, &alpha, &alphas, nullptr) == 0) {
                alphas = 0;
            }
            for (int i = 0; i < entries; ++i) {
                header.palette.push_back({palette[i].red, palette[i].green, palette[i].blue,
                                          i < alphas ? alpha[i] : std::uint8_t{255}});
            }
        }
        return true;
    }

    bool prepare(int& passes, png_size_t& rowBytes) {
        if (setjmp(png_jmpbuf(png))) {
            return false;
        }
        if (header.indexed) {
            // Indexes of 1, 2 or 4 bits to one byte each; the palette and
            // its transparency are the caller's to apply, so that an index
            // past the palette's end can be told.
            png_set_packing(png);
        } else {
            // Grey of 1, 2 or 4 bits to 8, a tRNS chunk to alpha; 16-bit
            // samples to 8 with rounding; grey to RGB; and opaque alpha
            // where there is none.
            png_set_expand(png);
            png_set_scale_16(png);
            png_set_gray_to_rgb(png);
            png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        }
        passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        rowBytes = png_get_rowbytes(png, info);
        return true;
    }

    bool readRows(int passes, const std::function<void(long y, const std::uint8_t* row)>& take) {
        if (setjmp(png_jmpbuf(png))) {
            return false;
        }
        if (passes > 1) {
            png_read_image(png, rowPointers.data());
            for (long y = 0; y < header.height; ++y) {
                take(y, rowPointers[static_cast<std::size_t>(y)]);
            }
        } else {
            for (long y = 0; y < header.height; ++y) {
                png_read_row(png, pixels.data(), nullptr);
                take(y, pixels.data());
            }
        }
        png_read_end(png, nullptr);
        return true;
    }
};

PngDecoder::PngDecoder(const std::string& path, host::InterruptSource& interrupts)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.fd = fs::Descriptor(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    if (!s.fd.valid()) {
        throw ToolError(std::string("cannot open it: ") + std::strerror(errno));
    }
    s.input.fd = s.fd.get();
    start(interrupts);
}

PngDecoder::PngDecoder(std::span<const std::uint8_t> bytes, host::InterruptSource& interrupts)
    : state_(std::make_unique<State>()) {
    state_->input.memory = bytes;
    start(interrupts);
}

void PngDecoder::start(host::InterruptSource& interrupts) {
    State& s = *state_;
    s.input.interrupts = &interrupts;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s.input, onError, onWarning);
    s.info = s.png != nullptr ? png_create_info_struct(s.png) : nullptr;
    if (s.info == nullptr) {
        throw ToolError("cannot read the PNG: out of memory");
    }
    png_set_read_fn(s.png, &s.input, onRead);
    // Any size that PNG allows is read as far as its header, so that a
    // wrong size can be named; the callers refuse it before the pixels.
    png_set_user_limits(s.png, 0x7fffffff, 0x7fffffff);
    png_set_chunk_malloc_max(s.png, largestChunk);
    png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, ignoredChunks, ignoredChunkCount);
}

PngDecoder::~PngDecoder() = default;

RasterHeader PngDecoder::header() {
    if (!state_->readInfo()) {
        state_->failed();
    }
    return state_->header;
}

void PngDecoder::rows(const std::function<void(long y, const std::uint8_t* row)>& take) {
    State& s = *state_;
    int passes = 0;
    png_size_t rowBytes = 0;
    if (!s.prepare(passes, rowBytes)) {
        s.failed();
    }
    const std::size_t pixelBytes = s.header.indexed ? 1 : 4;
    if (rowBytes != static_cast<png_size_t>(s.header.width) * pixelBytes) {
        throw ToolError("cannot read the PNG: unexpected row layout");
    }
    const std::size_t height = static_cast<std::size_t>(s.header.height);
    if (passes > 1) {
        if (rowBytes * height > largestInterlacedBytes) {
            throw ToolError("an interlaced PNG of " + std::to_string(s.header.width) + " x " +
                            std::to_string(s.header.height) +
                            " is too large to hold; save it without interlacing");
        }
        s.pixels.resize(rowBytes * height);
        s.rowPointers.resize(height);
        for (std::size_t y = 0; y < height; ++y) {
            s.rowPointers[y] = s.pixels.data() + y * rowBytes;
        }
    } else {
        s.pixels.resize(rowBytes);
    }
    if (!s.readRows(passes, take)) {
        s.failed();
    }
}

}  // namespace picture_tools
