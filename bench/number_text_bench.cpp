// The number text must cost no more than the C library's own "%.7G" while
// being exact, and reading an item back no more than a plain strtod by much:
// saving and opening a picture turns 400 numbers each way.
#include "console/numbers/number_text.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Picture values, panel numbers, fractions, and random bit patterns over
// the whole range.
std::vector<float> sampleFloats() {
    std::vector<float> values;
    // The step of 13 lands on both ends, 0 and 247 = 19 * 13, which gives 20 values.
    for (int v = 0; v <= 247; v += 13) {
        values.push_back(static_cast<float>(v));
    }
    for (float v : {0.5f, 0.01f, 1.0f / 3.0f, 1234567.0f, 12345678.0f, 1E-7f, 1.5E-7f, 3.4E38f}) {
        values.push_back(v);
        values.push_back(-v);
    }
    // The fixed seed gives the same list on each call, so formatNumber and snprintf are timed on
    // equal input.
    std::mt19937 random(7);
    while (values.size() < 1024) {
        const auto v = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        // A pattern with all exponent bits set is an infinity or a NaN; it is dropped and another
        // drawn, so the list still ends at exactly 1024.
        if (std::isfinite(v)) {
            values.push_back(v);
        }
    }
    return values;
}

std::vector<std::string> sampleItems() {
    std::vector<std::string> items = {
        "15",    "0",       "247",    "1.5",          ".0000001",
        "1E-08", "3.4E+38", "-1",     "1.234568E+07", "123456789012345678",
        "0.1",   "65535",   "2.5D-3", "99999.99",     "7"};
    std::mt19937 random(11);
    // The longest text here, such as "-1.234568E+07", has 13 characters, so 32 leaves ample room
    // for the closing null.
    char buffer[32];
    while (items.size() < 1024) {
        const auto v = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (std::isfinite(v)) {
            std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(v));
            items.emplace_back(buffer);
        }
    }
    return items;
}

void formatNumberFloat(benchmark::State& state) {
    const std::vector<float> values = sampleFloats();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(console::formatNumber(values[i]));
        i = (i + 1) % values.size();
    }
}
BENCHMARK(formatNumberFloat);

// The baseline for formatNumberFloat: same values, same index step, so the difference between the
// two times is the formatting itself.
void snprintfSevenDigits(benchmark::State& state) {
    const std::vector<float> values = sampleFloats();
    std::size_t i = 0;
    char buffer[32];
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(values[i])));
        // The line above keeps only the returned length alive; this makes the characters written
        // to the buffer count as used too.
        benchmark::ClobberMemory();
        i = (i + 1) % values.size();
    }
}
BENCHMARK(snprintfSevenDigits);

void formatNumberInteger(benchmark::State& state) {
    std::int16_t v = -32768;
    for (auto _ : state) {
        benchmark::DoNotOptimize(console::formatNumber(v));
        // The sum is an int, and the cast wraps it: 32700 + 97 = 32797 becomes -32739. As 97 is
        // odd, v passes through all 65536 values before one repeats.
        v = static_cast<std::int16_t>(v + 97);
    }
}
BENCHMARK(formatNumberInteger);

void parseNumberItems(benchmark::State& state) {
    // Built before the loop, so making the texts is not timed.
    const std::vector<std::string> items = sampleItems();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(console::parseNumber(items[i]));
        i = (i + 1) % items.size();
    }
}
BENCHMARK(parseNumberItems);

void strtodItems(benchmark::State& state) {
    const std::vector<std::string> items = sampleItems();
    std::size_t i = 0;
    for (auto _ : state) {
        // strtod knows no D exponent: it stops there and reads "2.5D-3" as 2.5, so on that item it
        // has less to do.
        benchmark::DoNotOptimize(std::strtod(items[i].c_str(), nullptr));
        i = (i + 1) % items.size();
    }
}
BENCHMARK(strtodItems);

}  // namespace
