// Random bytes for the item reader, the first thing a picture file meets
// when it is opened. Whatever the file holds, reading must end, move on with
// every item, keep no more than the characters that decide a value, and
// never see past a byte 26. The first byte of the input sets the size of the
// blocks that the data comes in, so no rule may depend on where a block ends.
#include "console/files/item_scanner.h"
#include "console/numbers/number_text.h"
#include "fuzz_checks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

using fuzzing::require;

class FuzzSource final : public console::BlockSource {
public:
    FuzzSource(std::span<const std::uint8_t> bytes, std::size_t blockSize)
        : bytes_(bytes), blockSize_(blockSize) {}

    std::span<const std::uint8_t> readBlock() override {
        // After the end has been reported the reader must not ask again.
        require(!endReported_);
        std::size_t size = std::min(blockSize_, bytes_.size() - position_);
        std::span<const std::uint8_t> block = bytes_.subspan(position_, size);
        position_ += size;
        endReported_ = size == 0;
        return block;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t blockSize_;
    std::size_t position_ = 0;
    bool endReported_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t blockSize = std::size_t{1} + data[0] % 64;
    std::span<const std::uint8_t> bytes(data + 1, size - 1);
    const auto mark = std::find(bytes.begin(), bytes.end(), std::uint8_t{26});
    const std::uint64_t beforeEnd = static_cast<std::uint64_t>(mark - bytes.begin());

    FuzzSource source(bytes, blockSize);
    console::ItemScanner scanner;
    console::ItemText item;
    std::uint64_t items = 0;
    std::uint64_t characters = 0;
    while (scanner.scanItem(source, item)) {
        ++items;
        // Each item takes at least one byte: blanks, its characters or the
        // separator that ends it.
        require(items <= beforeEnd);
        require(item.length <= console::ItemText::keptLength);
        require(item.length <= item.fullLength);
        characters += item.fullLength;
        require(characters <= beforeEnd);
        for (std::size_t i = 0; i < item.length; ++i) {
            const char character = item.chars[i];
            require(character != ' ' && character != ',' && character != '\r' &&
                    character != '\0' && character != '\x1a');
        }
        const console::ParsedNumber parsed = console::parseNumber(item.view());
        require(parsed.error == 0 || parsed.error == 6 || parsed.error == 13);
    }
    // The end, once met, is met again.
    require(!scanner.scanItem(source, item));
    return 0;
}
