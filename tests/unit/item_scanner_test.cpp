// The item rule of the picture-file reader over plain bytes: which
// characters separate items, which stay inside one, where the data ends, and
// that an item of any length is read in bounded memory. Every layout is read
// in blocks of several sizes, so that no rule depends on where a block ends.
#include "console/files/item_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

// Hands out the bytes in blocks of a fixed size, then the end.
class BytesSource final : public console::BlockSource {
public:
    BytesSource(std::string_view bytes, std::size_t blockSize)
        : bytes_(bytes), blockSize_(blockSize) {}

    std::span<const std::uint8_t> readBlock() override {
        ++reads_;
        std::size_t size = std::min(blockSize_, bytes_.size() - position_);
        std::span<const std::uint8_t> block(
            reinterpret_cast<const std::uint8_t*>(bytes_.data()) + position_, size);
        position_ += size;
        return block;
    }

    int reads() const { return reads_; }

private:
    std::string_view bytes_;
    std::size_t blockSize_;
    std::size_t position_ = 0;
    int reads_ = 0;
};

constexpr std::size_t blockSizes[] = {1, 2, 3, 512};

// The kept text of every item up to the end of the data.
std::vector<std::string> scanAll(std::string_view bytes, std::size_t blockSize,
                                 bool bareLineFeedEndsLine = false) {
    BytesSource source(bytes, blockSize);
    console::ItemScanner scanner;
    scanner.setBareLineFeedEndsLine(bareLineFeedEndsLine);
    console::ItemText item;
    std::vector<std::string> items;
    while (scanner.scanItem(source, item)) {
        items.emplace_back(item.view());
        if (items.size() > bytes.size() + 1) {
            ADD_FAILURE() << "more items than bytes: the reader does not move on";
            break;
        }
    }
    return items;
}

struct LayoutCase {
    std::string_view bytes;
    std::vector<std::string> items;
};

TEST(ItemScanner, CutsItemsAsTheLayoutSays) {
    const LayoutCase cases[] = {
        // A saved line: the blank before each comma and the line end go with
        // the item before them; the next item starts after the line feed.
        {" 15 , 0 \r\n"sv, {"15", "0"}},
        {" 15 , 0 \r\n 7 "sv, {"15", "0", "7"}},
        // The four ways of separating two numbers.
        {"5,6"sv, {"5", "6"}},
        {"5 ,6"sv, {"5", "6"}},
        {"5, 6"sv, {"5", "6"}},
        {"5 6"sv, {"5", "6"}},
        {"5   ,   6"sv, {"5", "6"}},
        // Nothing between two commas, or an empty line, is one empty item.
        {"5,,6"sv, {"5", "", "6"}},
        {"5\r\n\r\n6\r\n"sv, {"5", "", "6"}},
        {","sv, {""}},
        {"\r\n"sv, {""}},
        // A carriage return without a line feed still ends the line.
        {"5\r7"sv, {"5", "7"}},
        {"5 \r7"sv, {"5", "7"}},
        {"5 \r\n7"sv, {"5", "7"}},
        // A line feed alone stays inside the item.
        {"5\n7"sv, {"5\n7"}},
        {"5\n\n7"sv, {"5\n\n7"}},
        // A carriage return right after line feeds is dropped; a second one
        // ends the item.
        {"5\n\r7"sv, {"5\n7"}},
        {"5\n\n\r7"sv, {"5\n\n7"}},
        {"5\n\r\r7"sv, {"5\n", "7"}},
        // NUL is dropped, the double quote is kept, other characters too.
        {"1\0"
         "2"sv,
         {"12"}},
        {"\"5\""sv, {"\"5\""}},
        {"5 x,6"sv, {"5", "x", "6"}},
        {"5\t6"sv, {"5\t6"}},
        // Leading tabs and line feeds belong to the item but are not kept.
        {"\t\t5"sv, {"5"}},
        // The end of the data ends an item; only blanks before it is no item.
        {"5"sv, {"5"}},
        {"5 "sv, {"5"}},
        {""sv, {}},
        {"   "sv, {}},
        // Byte 26 is the end: nothing after it is read.
        {"5,\x1a"
         "6,7"sv,
         {"5"}},
        {"5\x1a"
         "6"sv,
         {"5"}},
        {"\x1a"
         "5"sv,
         {}},
    };
    for (const LayoutCase& layout : cases) {
        for (std::size_t blockSize : blockSizes) {
            SCOPED_TRACE(testing::Message()
                         << "bytes \"" << testing::PrintToString(std::string(layout.bytes))
                         << "\" in blocks of " << blockSize);
            EXPECT_EQ(scanAll(layout.bytes, blockSize), layout.items);
        }
    }
}

TEST(ItemScanner, LineFeedBetweenBlanksIsAnItemOfItsOwn) {
    // "5 " line feed " 7": the line feed is an item, apart from 5 and 7.
    BytesSource source("5 \n 7"sv, 512);
    console::ItemScanner scanner;
    console::ItemText item;
    ASSERT_TRUE(scanner.scanItem(source, item));
    EXPECT_EQ(item.view(), "5");
    ASSERT_TRUE(scanner.scanItem(source, item));
    EXPECT_EQ(item.fullLength, 1u);
    EXPECT_EQ(item.view(), "");
    ASSERT_TRUE(scanner.scanItem(source, item));
    EXPECT_EQ(item.view(), "7");
    EXPECT_FALSE(scanner.scanItem(source, item));
}

TEST(ItemScanner, EndIsMetAgainWithoutReadingOn) {
    BytesSource source(
        "5\x1a"
        "6"sv,
        1);
    console::ItemScanner scanner;
    console::ItemText item;
    ASSERT_TRUE(scanner.scanItem(source, item));
    int readsAtEnd = source.reads();
    EXPECT_FALSE(scanner.scanItem(source, item));
    EXPECT_FALSE(scanner.scanItem(source, item));
    EXPECT_EQ(source.reads(), readsAtEnd);
}

TEST(ItemScanner, LongItemKeepsOnlyItsFirstCharacters) {
    std::string bytes = "1" + std::string(100000, '2') + ",7";
    for (std::size_t blockSize : {std::size_t{1}, std::size_t{512}}) {
        BytesSource source(bytes, blockSize);
        console::ItemScanner scanner;
        console::ItemText item;
        ASSERT_TRUE(scanner.scanItem(source, item));
        EXPECT_EQ(item.view(), "1" + std::string(254, '2'));
        EXPECT_EQ(item.fullLength, 100001u);
        // The dropped tail is consumed: the next item is the one after it.
        ASSERT_TRUE(scanner.scanItem(source, item));
        EXPECT_EQ(item.view(), "7");
    }
}

TEST(ItemScanner, LeadingLineFeedsDoNotPushDigitsOut) {
    // Only the characters after leading line feeds and tabs decide the value.
    std::string bytes = std::string(1000, '\n') + "\t42";
    BytesSource source(bytes, 512);
    console::ItemScanner scanner;
    console::ItemText item;
    ASSERT_TRUE(scanner.scanItem(source, item));
    EXPECT_EQ(item.view(), "42");
    EXPECT_EQ(item.fullLength, 1003u);
}

// With the setting for files made on Unix, a line feed without a carriage
// return before it ends a line exactly as carriage return and line feed do.
TEST(ItemScanner, BareLineFeedEndsLineWhenAsked) {
    const LayoutCase cases[] = {
        {"5\n7\n"sv, {"5", "7"}},
        {" 15 , 0 \n 7 \n"sv, {"15", "0", "7"}},
        {"5 \n 7"sv, {"5", "7"}},
        // An empty line is still an empty item, as between two CR LF.
        {"5\n\n6\n"sv, {"5", "", "6"}},
        {"\n5"sv, {"", "5"}},
        // Carriage return and line feed stay one line end.
        {"5\r\n7\r\n"sv, {"5", "7"}},
        {"5 \r\n\n7"sv, {"5", "", "7"}},
        // A carriage return alone still ends a line; a line feed right
        // after carriage return and line feed is bare.
        {"5\r7\n"sv, {"5", "7"}},
        {"5\r\n\n7"sv, {"5", "", "7"}},
        {"5\n\x1a"
         "7"sv,
         {"5"}},
    };
    for (const LayoutCase& layout : cases) {
        std::string crLf;
        for (std::size_t i = 0; i < layout.bytes.size(); ++i) {
            if (layout.bytes[i] == '\n' && (i == 0 || layout.bytes[i - 1] != '\r')) {
                crLf += '\r';
            }
            crLf += layout.bytes[i];
        }
        for (std::size_t blockSize : blockSizes) {
            SCOPED_TRACE(testing::Message()
                         << "bytes \"" << testing::PrintToString(std::string(layout.bytes))
                         << "\" in blocks of " << blockSize);
            EXPECT_EQ(scanAll(layout.bytes, blockSize, true), layout.items);
            EXPECT_EQ(scanAll(crLf, blockSize, false), layout.items);
        }
    }
}

TEST(ItemScanner, ResetKeepsTheLineFeedSetting) {
    console::ItemScanner scanner;
    scanner.setBareLineFeedEndsLine(true);
    console::ItemText item;
    BytesSource first("5\n"sv, 512);
    ASSERT_TRUE(scanner.scanItem(first, item));
    scanner.reset();
    BytesSource second("3\n4"sv, 512);
    ASSERT_TRUE(scanner.scanItem(second, item));
    EXPECT_EQ(item.view(), "3");
    ASSERT_TRUE(scanner.scanItem(second, item));
    EXPECT_EQ(item.view(), "4");
}

TEST(ItemScanner, ResetForgetsPutBackCharacterAndEnd) {
    console::ItemScanner scanner;
    console::ItemText item;
    BytesSource first("5 9"sv, 512);  // 9 waits in the put-back slot
    ASSERT_TRUE(scanner.scanItem(first, item));
    scanner.reset();
    BytesSource second("3"sv, 512);
    ASSERT_TRUE(scanner.scanItem(second, item));
    EXPECT_EQ(item.view(), "3");
    EXPECT_FALSE(scanner.scanItem(second, item));
}

}  // namespace
