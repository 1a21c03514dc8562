// The line editor's echo over the screen's character rule and line end.
#include "console/line_input/line_echo.h"

#include <algorithm>

namespace console {

void LineEcho::start() {
    if (screen_.state().cursorColumn > textColumns) {
        screen_.lineEnd();
    }
    startColumn_ = screen_.state().cursorColumn;
    rows_[0] = screen_.state().cursorRow;
    rowCount_ = 1;
    shown_.clear();
}

void LineEcho::addRow() {
    // A line end from the last row the line uses; from row 24 (or 25) it
    // scrolls the window, and every row of the line inside it moves up.
    const int last = std::max(rows_[rowCount_ - 1], 1);
    screen_.locate(last, textColumns);
    screen_.lineEnd();
    if (last >= textWindowBottom) {
        for (std::size_t i = 0; i < rowCount_; ++i) {
            if (rows_[i] <= textWindowBottom) {
                rows_[i] = std::max(rows_[i] - 1, 0);
            }
        }
    }
    rows_[rowCount_++] = screen_.state().cursorRow;
}

LineEcho::Cell LineEcho::cellOf(std::size_t position) {
    const std::size_t index = static_cast<std::size_t>(startColumn_ - 1) + position;
    const std::size_t row = std::min(index / textColumns, rows_.size() - 1);
    while (rowCount_ <= row) {
        addRow();
    }
    return {rows_[row], static_cast<int>(index % textColumns) + 1};
}

void LineEcho::put(std::size_t position, std::uint8_t code) {
    const Cell cell = cellOf(position);
    if (cell.row == 0) {
        return;
    }
    screen_.locate(cell.row, cell.column);
    screen_.writeCharacter(code);
}

void LineEcho::moveTo(std::size_t position) {
    const Cell cell = cellOf(position);
    if (cell.row != 0) {
        screen_.locate(cell.row, cell.column);
    }
}

void LineEcho::show(std::string_view text, std::size_t position) {
    const std::size_t same = static_cast<std::size_t>(
        std::mismatch(text.begin(), text.end(), shown_.begin(), shown_.end()).first - text.begin());
    for (std::size_t i = same; i < text.size(); ++i) {
        put(i, static_cast<std::uint8_t>(text[i]));
    }
    for (std::size_t i = std::max(same, text.size()); i < shown_.size(); ++i) {
        put(i, ' ');
    }
    shown_.assign(text);
    moveTo(position);
}

}  // namespace console
