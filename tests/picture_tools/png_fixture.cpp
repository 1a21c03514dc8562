// Writing and reading test PNGs with libpng.
#include "png_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

#include <fstream>
#include <sstream>

namespace tool_testing {

namespace {

// Test PNGs go from a PngSpec to bytes and from bytes to a PngFile in memory, with libpng doing
// the coding; the functions that take a path only add a file stream. Callbacks append what libpng
// writes to a string, or serve its reads from a position in one. Both directions create libpng's
// structs, call setjmp and only then start the coding, because onError records a test failure and
// jumps back to that point. The structs are destroyed after the block whether it finished or was
// left by a jump.
void onError(png_structp png, png_const_charp message) {
    ADD_FAILURE() << "libpng: " << message;
    png_longjmp(png, 1);
}

// Given a null handler, libpng would print its warnings to standard error.
void onWarning(png_structp, png_const_charp) {}

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// A null flush function would make libpng use its own, which takes the I/O pointer for a FILE.
void noFlush(png_structp) {}

// The string is borrowed and must outlive the read; position stays at or below its size.
struct Source {
    const std::string* bytes;
    std::size_t position = 0;
};

void takeBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // libpng expects the full length or no return at all. With 10 bytes held and position 8, a
    // request for 4 gives 12 > 10, and png_error jumps away before the copy.
    if (source->position + length > source->bytes->size()) {
        png_error(png, "the test PNG ends early");
    }
    std::memcpy(data, source->bytes->data() + source->position, length);
    source->position += length;
}

// The samples of one row packed as PNG stores them: high bits first below
// 8 bits, two bytes big-endian at 16.
std::vector<png_byte> packRow(const PngSpec& spec, int y) {
    const int channels = channelsOf(spec.colourType);
    const std::size_t perRow = static_cast<std::size_t>(spec.width) * channels;
    // The size rounds up to whole bytes: 13 one-bit samples take (13 + 7) / 8 = 2. The bytes start
    // at zero, which the OR below relies on and which leaves the padding bits clear.
    std::vector<png_byte> row((perRow * spec.bitDepth + 7) / 8);
    for (std::size_t i = 0; i < perRow; ++i) {
        const std::uint16_t sample = spec.samples[y * perRow + i];
        if (spec.bitDepth == 16) {
            row[2 * i] = static_cast<png_byte>(sample >> 8);
            row[2 * i + 1] = static_cast<png_byte>(sample & 0xFF);
        } else {
            const std::size_t bit = i * spec.bitDepth;
            // At depth 4, sample 0 shifts by 8 - 4 - 0 = 4 into the high half and sample 1 by 8 -
            // 4 - 4 = 0 into the low half; at depth 8 the shift is 0. A sample must fit its depth,
            // or its extra bits would mix with its neighbour's.
            row[bit / 8] |= static_cast<png_byte>(sample << (8 - spec.bitDepth - bit % 8));
        }
    }
    return row;
}

}  // namespace

int channelsOf(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    // Grey and indexed pixels both hold a single sample.
    default:
        return 1;
    }
}

PngSpec rgbaSpec(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                 std::uint8_t alpha) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (int i = 0; i < width * height; ++i) {
        spec.samples.insert(spec.samples.end(), {red, green, blue, alpha});
    }
    return spec;
}

std::string pngBytes(const PngSpec& spec) {
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    png_infop info = png_create_info_struct(png);
    // The rows own the bytes and libpng gets only pointers to them, so they must live until the
    // write ends. They are built before setjmp, so that an error's jump skips no vector's
    // destructor.
    std::vector<std::vector<png_byte>> rows;
    for (int y = 0; y < spec.height; ++y) {
        rows.push_back(packRow(spec, y));
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) {
        pointers.push_back(row.data());
    }
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &bytes, appendBytes, noFlush);
        // Indexes past the palette's end are written as given, for the
        // tests of readers that must refuse them.
        png_set_check_for_invalid_index(png, 0);
        png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colourType,
                     spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (!spec.palette.empty()) {
            png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
        }
        // Entries past the end of a shorter alpha list are opaque, as PNG defines tRNS for indexed
        // images.
        if (!spec.paletteAlpha.empty()) {
            png_set_tRNS(png, info, spec.paletteAlpha.data(),
                         static_cast<int>(spec.paletteAlpha.size()), nullptr);
        }
        png_set_rows(png, info, pointers.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return bytes;
}

void writePng(const std::string& path, const PngSpec& spec) {
    std::ofstream(path, std::ios::binary) << pngBytes(spec);
}

PngFile readPngBytes(const std::string& bytes) {
    PngFile file;
    Source source{&bytes};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &source, takeBytes);
        // The identity transform leaves samples packed as stored, so a one-bit row still has eight
        // pixels to a byte.
        png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        file.width = png_get_image_width(png, info);
        file.height = png_get_image_height(png, info);
        file.colourType = png_get_color_type(png, info);
        file.bitDepth = png_get_bit_depth(png, info);
        file.interlace = png_get_interlace_type(png, info);
        png_colorp palette = nullptr;
        int entries = 0;
        // The pointer leads into libpng's own storage, so the entries are copied out before the
        // structs are destroyed.
        if (png_get_PLTE(png, info, &palette, &entries) != 0) {
            file.palette.assign(palette, palette + entries);
        }
        png_bytep alpha = nullptr;
        int alphas = 0;
        if (png_get_tRNS(png, info, &alpha, &alphas, nullptr) != 0) {
            file.hasTrns = true;
            file.trnsAlpha.assign(alpha, alpha + alphas);
        }
        png_bytepp rows = png_get_rows(png, info);
        // The row length includes padding: a 13-pixel one-bit row adds 2 bytes, and row y starts
        // at y * rowBytes in pixels.
        const png_size_t rowBytes = png_get_rowbytes(png, info);
        for (png_uint_32 y = 0; y < file.height; ++y) {
            file.pixels.insert(file.pixels.end(), rows[y], rows[y] + rowBytes);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return file;
}

// A file that cannot be opened gives an empty string, which fails the test at libpng's first read.
PngFile readPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return readPngBytes(bytes.str());
}

}  // namespace tool_testing
