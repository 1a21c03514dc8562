// The help screen that F1 shows over the program's screen in a window (and
// that any host may draw over its own): the keys, the pointer, and what the
// screen's Portuguese words mean. It is drawn into a copy of the screen
// that only the host shows, never into the program's frame, so the program,
// its snapshots and screenshots never see it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace host {

// The help's text, one line a text row from the top, at most 38 columns
// each so that it fits the 40-column screen with a column either side.
// Lines that start with '*' are headings (drawn without the '*').
const std::array<std::string_view, 24>& helpLines();

// Draws the help over a 320 x 200 screen of palette indices (64000 bytes,
// row after row) in the program's own 8 x 8 font: a black panel with the
// text in colour 15 and the headings in colour 14, the colours of the
// screen's own labels. The whole screen is covered: the help is read
// alone, and F1 gives the picture back.
void drawHelpOverlay(std::uint8_t* pixels);

}  // namespace host
