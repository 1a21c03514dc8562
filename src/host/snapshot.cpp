// Screen snapshots for the play host, PrintScreen in the window and the
// README's picture: an indexed PNG that carries the palette, or raw bytes.
#include "host/snapshot.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace host {

namespace {

constexpr int width = 320;
constexpr int height = 200;

bool endsWith(const std::string& text, std::string_view ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

bool writeRaw(const std::string& path, FrameView frame, std::string& reason) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(frame.pixels), width * height);
    out.close();
    if (!out) {
        reason = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool writePng(const std::string& path, FrameView frame, std::string& reason) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        reason = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        reason = "cannot write " + path + ": out of memory";
        return false;
    }
    std::array<png_color, 256> palette{};
    for (int i = 0; i < 256; ++i) {
        // 6-bit components widened to 8 bits: 63 becomes 255.
        auto widen = [](std::uint8_t v) { return static_cast<png_byte>((v << 2) | (v >> 4)); };
        palette[i] = {widen(frame.palette[i * 3]), widen(frame.palette[i * 3 + 1]),
                      widen(frame.palette[i * 3 + 2])};
    }
    std::array<png_bytep, height> rows{};
    for (int y = 0; y < height; ++y) {
        rows[y] = const_cast<png_bytep>(frame.pixels + y * width);
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        reason = "cannot write " + path;
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette.data(), 256);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
        reason = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

bool isSnapshotPath(const std::string& path) {
    return endsWith(path, ".png") || endsWith(path, ".raw");
}

bool writeSnapshot(const std::string& path, FrameView frame, std::string& reason) {
    if (frame.pixels == nullptr) {
        reason = "there is no screen to write yet";
        return false;
    }
    if (endsWith(path, ".raw")) {
        return writeRaw(path, frame, reason);
    }
    if (endsWith(path, ".png")) {
        return writePng(path, frame, reason);
    }
    reason = path + ": a snapshot ends in .png or .raw";
    return false;
}

}  // namespace host
