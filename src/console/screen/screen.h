// The screen service: the one display mode, its text output and its pixel
// drawing, over ScreenState.
//
// Out-of-range arguments are run-time error 5 and change nothing;
// off-screen pixels are skipped silently.
#pragma once

#include "console/run/run_control.h"
#include "console/screen/screen_state.h"
#include "host/host.h"

#include <cstdint>
#include <string_view>

namespace console {

class Screen {
public:
    Screen(host::Host& host, RunControl& run) : host_(host), run_(run) {}

    void setGraphicsMode();
    void clearScreen();
    void setTextColour(int colour);
    void locate(int row, int column);
    void locateRow(int row);
    // Writes the text as one item under the fit rule, then a line end when
    // asked.
    void printText(std::string_view text, bool lineEnd);

    void plot(int x, int y, int colour);
    // Float coordinates round to the nearest whole number, halves to even.
    void plot(float x, float y, int colour);
    void unplot(int x, int y);
    void drawBox(int x1, int y1, int x2, int y2, int colour);

    // The pieces of text output that line input uses without the fit rule.
    void writeCharacter(std::uint8_t code);
    void lineEnd();
    // Exclusive-or of the text colour into the cell at the cursor: all 64
    // pixels, or the lower four pixel rows. Applying it twice restores the
    // cell.
    void toggleCursorMark(bool lowerHalf);
    // The function-key label row on text row 25.
    void setFunctionKeyRow(bool on);

    // Console output drawn like a teletype at the text cursor, in colour 7,
    // scrolling the whole screen at the bottom.
    void teletype(std::string_view bytes);

    const ScreenState& state() const { return state_; }
    // How many of the operations above ran: the measure of a key's cost.
    std::uint64_t operationCount() const { return operations_; }
    host::FrameView frame() const {
        return {state_.framebuffer.data(), state_.palette.data(), &state_.version};
    }

private:
    void requireGraphicsMode() const;
    void drawGlyph(int row, int column, std::uint8_t code, ColourIndex colour);
    void fillTextRows(int firstRow, int lastRow, ColourIndex colour);
    void scrollTextWindow();
    void setPixel(int x, int y, ColourIndex colour);
    void drawFunctionKeyLabels();

    host::Host& host_;
    RunControl& run_;
    ScreenState state_;
    std::uint64_t operations_ = 0;
};

}  // namespace console
