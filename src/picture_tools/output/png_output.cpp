// Writing indexed PNGs with libpng, into memory.
//
// The images are few colours in large blocks, which compress well with
// a fast setting of zlib: the files hardly grow and a batch of thousands
// of pictures goes several times faster than with zlib's default. Of the
// settings tried on enlarged pictures (levels 1 to 9, memory levels 1 to
// 9, the default, filtered and run-length strategies, no filter, Sub, Up
// and libpng's choice by row), level 3 with memory level 2 and no filter
// is as fast as any (levels 1 and 2 are alike and pack no smaller): a
// filter costs more than it saves, and a larger memory level costs its
// clearing for every picture. For a picture of random colours enlarged 8
// times (bench/png_settings_bench.cpp, on 15 cores at a load of 25): at
// memory level 2, levels 1 to 3 take 58 to 62 us (2.02 kB), 4 to 9 take
// 103 to 182 us (1.88 kB); at level 3, memory levels 2 to 5 are alike,
// zlib's default 8 takes 101 us; run-length 115 us (5.2 kB); Sub 85 us,
// Up 64 us, a filter chosen by row 191 us; libpng's defaults (level 6,
// memory level 8, a filter by row) 350 us. At 20 x 20 every setting takes
// 16 to 20 us but memory levels 8 and 9 (42 and 32 us).
#include "picture_tools/output/png_output.h"

#include "console/screen/palette.h"
#include "picture_tools/colours/colour_match.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace picture_tools {

namespace {

int zlibStrategy(PngCompression::Strategy strategy) {
    switch (strategy) {
    case PngCompression::Strategy::filtered:
        return Z_FILTERED;
    case PngCompression::Strategy::runLength:
        return Z_RLE;
    case PngCompression::Strategy::standard:
        break;
    }
    return Z_DEFAULT_STRATEGY;
}

int pngFilters(PngCompression::RowFilter filter) {
    switch (filter) {
    case PngCompression::RowFilter::sub:
        return PNG_FILTER_SUB;
    case PngCompression::RowFilter::up:
        return PNG_FILTER_UP;
    case PngCompression::RowFilter::chosenByRow:
        return PNG_ALL_FILTERS;
    case PngCompression::RowFilter::none:
        break;
    }
    return PNG_FILTER_NONE;
}

struct WriteState {
    std::string* bytes = nullptr;
    char message[200] = {};
};

void onError(png_structp png, png_const_charp message) {
    auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void onWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    try {
        state->bytes->append(reinterpret_cast<const char*>(data), length);
    } catch (...) {
        png_error(png, "out of memory");
    }
}

void onFlush(png_structp) {}

// Everything that libpng may jump out of, with nothing here that a jump
// would have to clean up: the row buffer and the palette belong to the
// caller. Returns false when libpng failed.
bool writeImage(png_structp png, png_infop info, const IndexedImage& image, png_colorp palette,
                png_bytep row) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_compression_level(png, image.compression.level);
    png_set_compression_mem_level(png, image.compression.memoryLevel);
    png_set_compression_strategy(png, zlibStrategy(image.compression.strategy));
    png_set_filter(png, PNG_FILTER_TYPE_BASE, pngFilters(image.compression.filter));
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, 256);
    if (image.transparentZero) {
        png_byte alpha = 0;
        png_set_tRNS(png, info, &alpha, 1, nullptr);
    }
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        image.fillRow(y, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

std::string encodeIndexedPng(const IndexedImage& image) {
    std::array<png_color, 256> palette{};
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t* entry = image.palette + i * 3;
        palette[i] = {console::widenComponent(entry[0]), console::widenComponent(entry[1]),
                      console::widenComponent(entry[2])};
    }
    std::vector<png_byte> row(static_cast<std::size_t>(image.width));
    std::string bytes;
    WriteState state;
    state.bytes = &bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        throw ToolError("cannot make the PNG: out of memory");
    }
    png_set_write_fn(png, &state, onWrite, onFlush);
    const bool written = writeImage(png, info, image, palette.data(), row.data());
    png_destroy_write_struct(&png, &info);
    if (!written) {
        throw ToolError(std::string("cannot make the PNG: ") + state.message);
    }
    return bytes;
}

std::string picturePng(const Colours& colours, int scale, bool transparentZero) {
    IndexedImage image;
    image.width = pictureSide * scale;
    image.height = pictureSide * scale;
    image.palette = console::defaultPalette().data();
    image.transparentZero = transparentZero;
    image.fillRow = [&](int y, std::uint8_t* row) {
        paintPictureRow(colours, scale, y / scale, row);
    };
    return encodeIndexedPng(image);
}

}  // namespace picture_tools
