// Cutting the next number item out of a picture file's text.
//
// The reader knows nothing of files: it pulls blocks of bytes from a
// BlockSource, so the same code reads a real file, a string in a test or
// random bytes in a fuzz run. It keeps the state that reading carries from
// one item to the next: the block being read, the put-back character and the
// latched end of the data (a byte 26 counts as the end, and once the end has
// been met every later read meets it again).
//
// An item can be as long as the file; only its first characters after any
// leading tabs and line feeds decide its value, so only those are kept and
// the rest is counted and dropped. Memory stays bounded whatever the input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace console {

// Where the reader's bytes come from.
class BlockSource {
public:
    // The next block of data; an empty block is the end. The bytes stay
    // valid until the next call.
    virtual std::span<const std::uint8_t> readBlock() = 0;

protected:
    ~BlockSource() = default;
};

// The part of an item that decides its value.
struct ItemText {
    // Characters kept from an item: all that the number conversion looks at.
    static constexpr std::size_t keptLength = 255;

    // The item from its first character that is not a tab or a line feed,
    // cut at keptLength characters.
    std::array<char, keptLength> chars{};
    std::size_t length = 0;
    // Every character the item held (dropped NULs and carriage returns do
    // not count), leading tabs and line feeds and the dropped tail included.
    std::uint64_t fullLength = 0;

    std::string_view view() const { return {chars.data(), length}; }
};

class ItemScanner {
public:
    // Reads the next item into item. False when the end of the data came
    // before any item: the caller reports "Input past end of file".
    // Exceptions from the source pass through and leave the reader usable.
    bool scanItem(BlockSource& source, ItemText& item);

    // Forgets everything read so far, for a fresh file; the setting below
    // stays.
    void reset();

    // Off at the start, and always for the editor: a line feed without a
    // carriage return before it then stays inside its item, as the
    // program's own rule has it. On, such a line feed reads as a carriage
    // return and a line feed would, for files made on Unix.
    void setBareLineFeedEndsLine(bool ends) { bareLineFeedEndsLine_ = ends; }

private:
    static constexpr int endOfData = -1;
    static constexpr int noCharacter = -2;

    int nextCharacter(BlockSource& source);
    void putBack(int character) { putBack_ = character; }
    // After an item that ended at a blank: what follows it on the line.
    void finishAfterBlank(BlockSource& source);
    // After a carriage return: the line feed that belongs to it.
    void finishAfterCarriageReturn(BlockSource& source);

    std::span<const std::uint8_t> block_;
    std::size_t position_ = 0;
    int putBack_ = noCharacter;
    bool ended_ = false;
    bool bareLineFeedEndsLine_ = false;
    // For the setting above: the byte read before, and a line feed that is
    // still to come after the carriage return that stood in for it.
    int previousByte_ = noCharacter;
    bool lineFeedDue_ = false;
};

}  // namespace console
