// The echo of the line being edited: keeps the screen showing the line and
// the text cursor on the cell of the edit position.
//
// The line may run over several rows, and when it passes row 24 the text
// window scrolls and the line moves up with it. So the echo remembers the
// screen row of every piece of 40 cells the line has used, and moves those
// rows up whenever it scrolls the window itself.
#pragma once

#include "console/screen/screen.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

class LineEcho {
public:
    explicit LineEcho(Screen& screen) : screen_(screen) {}

    // Starts an empty line at the text cursor; a cursor past column 40 goes
    // to column 1 of the next row first.
    void start();
    // Rewrites the line from the first cell that differs from what the
    // screen shows, blanks the cells of a tail that has gone, and puts the
    // cursor on the cell of the position.
    void show(std::string_view text, std::size_t position);
    // Puts the cursor on the cell of the position.
    void moveTo(std::size_t position);

private:
    struct Cell {
        int row = 0;  // 0 when the row has scrolled off the top
        int column = 0;
    };
    // The cell of a position; takes the next rows as the line reaches them.
    Cell cellOf(std::size_t position);
    void addRow();
    void put(std::size_t position, std::uint8_t code);

    Screen& screen_;
    std::string shown_;
    int startColumn_ = 1;
    // Enough rows for 256 cells (255 characters and the cell after them)
    // from column 40 on.
    std::array<int, 8> rows_{};
    std::size_t rowCount_ = 0;
};

}  // namespace console
