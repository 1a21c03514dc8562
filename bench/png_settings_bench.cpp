// zlib's settings for the PNGs the tools write, side by side: the time to
// make one PNG of a picture (random colours 0 to 247, as the batch
// benchmark's pictures) at 20 x 20 and enlarged 8 times, and its size in
// bytes (the "bytes" counter). png_output.cpp keeps the fastest; run
//   zebo_bench --benchmark_filter=PngSettings
// to see whether it still is.
#include "console/screen/palette.h"
#include "picture_tools/output/png_output.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

using picture_tools::PngCompression;
using Strategy = PngCompression::Strategy;
using RowFilter = PngCompression::RowFilter;

picture_tools::Colours randomPicture() {
    picture_tools::Colours colours{};
    std::mt19937 random(1);
    for (std::uint8_t& cell : colours) {
        cell = static_cast<std::uint8_t>(random() % 248);
    }
    return colours;
}

void encodeWith(benchmark::State& state, PngCompression compression) {
    const picture_tools::Colours colours = randomPicture();
    const int scale = static_cast<int>(state.range(0));
    picture_tools::IndexedImage image;
    image.width = image.height = picture_tools::pictureSide * scale;
    image.palette = console::defaultPalette().data();
    image.fillRow = [&](int y, std::uint8_t* row) {
        picture_tools::paintPictureRow(colours, scale, y / scale, row);
    };
    image.compression = compression;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string png = picture_tools::encodeIndexedPng(image);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

struct Setting {
    std::string name;
    PngCompression compression;
};

std::vector<Setting> settings() {
    std::vector<Setting> all;
    all.push_back({"chosen", PngCompression{}});
    // libpng's own default: zlib's level 6, memory level 8, a filter by row.
    all.push_back({"libpng_default", {6, 8, Strategy::filtered, RowFilter::chosenByRow}});
    for (int level = 1; level <= 9; ++level) {
        all.push_back({"level" + std::to_string(level), {level, 2, Strategy::standard}});
    }
    for (int memory = 1; memory <= 9; ++memory) {
        all.push_back({"memory" + std::to_string(memory), {3, memory, Strategy::standard}});
    }
    all.push_back({"filtered", {3, 2, Strategy::filtered}});
    all.push_back({"run_length", {3, 2, Strategy::runLength}});
    all.push_back({"filter_sub", {3, 2, Strategy::standard, RowFilter::sub}});
    all.push_back({"filter_up", {3, 2, Strategy::standard, RowFilter::up}});
    all.push_back({"filter_by_row", {3, 2, Strategy::standard, RowFilter::chosenByRow}});
    return all;
}

const bool registered = [] {
    for (const Setting& setting : settings()) {
        benchmark::RegisterBenchmark(("PngSettings/" + setting.name).c_str(), encodeWith,
                                     setting.compression)
            ->Arg(1)
            ->Arg(8);
    }
    return true;
}();

}  // namespace
