// The item rule of the picture-file reader: blanks and commas separate
// items, a carriage return (with the line feed after it) ends a line, but a
// line feed on its own stays inside the item it stands in, so "5", line
// feed, "7" is one item, 57. The rule is the program's own and is kept as it
// is, odd corners included.
#include "console/files/item_scanner.h"

namespace console {

namespace {

constexpr int blank = ' ';
constexpr int comma = ',';
constexpr int carriageReturn = '\r';
constexpr int lineFeed = '\n';
constexpr int tab = '\t';
constexpr int nul = 0;
// Byte 26 marks the end of a text file, wherever it stands.
constexpr std::uint8_t endOfTextMark = 26;

}  // namespace

void ItemScanner::reset() {
    block_ = {};
    position_ = 0;
    putBack_ = noCharacter;
    ended_ = false;
    previousByte_ = noCharacter;
    lineFeedDue_ = false;
}

int ItemScanner::nextCharacter(BlockSource& source) {
    if (putBack_ != noCharacter) {
        int character = putBack_;
        putBack_ = noCharacter;
        return character;
    }
    if (lineFeedDue_) {
        lineFeedDue_ = false;
        return lineFeed;
    }
    if (ended_) {
        return endOfData;
    }
    while (position_ == block_.size()) {
        std::span<const std::uint8_t> block = source.readBlock();
        block_ = block;
        position_ = 0;
        if (block_.empty()) {
            ended_ = true;
            return endOfData;
        }
    }
    std::uint8_t byte = block_[position_++];
    if (byte == endOfTextMark) {
        ended_ = true;
        return endOfData;
    }
    const int previous = previousByte_;
    previousByte_ = byte;
    if (bareLineFeedEndsLine_ && byte == lineFeed && previous != carriageReturn) {
        lineFeedDue_ = true;
        return carriageReturn;
    }
    return byte;
}

void ItemScanner::finishAfterCarriageReturn(BlockSource& source) {
    int character = nextCharacter(source);
    if (character != lineFeed && character != endOfData) {
        putBack(character);
    }
}

void ItemScanner::finishAfterBlank(BlockSource& source) {
    int character = nextCharacter(source);
    while (character == blank) {
        character = nextCharacter(source);
    }
    if (character == comma || character == endOfData) {
        return;
    }
    if (character == carriageReturn) {
        finishAfterCarriageReturn(source);
        return;
    }
    putBack(character);
}

bool ItemScanner::scanItem(BlockSource& source, ItemText& item) {
    item.length = 0;
    item.fullLength = 0;

    int character = nextCharacter(source);
    while (character == blank) {
        character = nextCharacter(source);
    }
    if (character == endOfData) {
        return false;
    }

    bool afterLineFeed = false;
    bool leading = true;
    for (;; character = nextCharacter(source)) {
        switch (character) {
        case endOfData:
        case comma:
            return true;
        case blank:
            finishAfterBlank(source);
            return true;
        case carriageReturn:
            if (afterLineFeed) {
                // Right after line feeds a carriage return is dropped
                // instead of ending the item.
                afterLineFeed = false;
                continue;
            }
            finishAfterCarriageReturn(source);
            return true;
        case nul:
            afterLineFeed = false;
            continue;
        default:
            break;
        }
        afterLineFeed = character == lineFeed;
        ++item.fullLength;
        if (leading && (character == tab || character == lineFeed)) {
            // The number conversion skips these anyway; keeping them would
            // let a run of line feeds push the digits out of the kept part.
            continue;
        }
        leading = false;
        if (item.length < ItemText::keptLength) {
            item.chars[item.length++] = static_cast<char>(character);
        }
    }
}

}  // namespace console
