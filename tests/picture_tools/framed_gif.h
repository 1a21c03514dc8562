// A GIF made by giflib whose first frame leaves part of its logical screen
// or reaches past it, for the tests of where the readers place the frame.
#pragma once

#include <string>

namespace tool_testing {

// The screen's size, the frame's place and size, the colour table (the VGA
// palette widened, or one of its own), and a transparent index or none.
struct FramedGif {
    const char* name;
    int screenWidth, screenHeight;
    int left, top, width, height;
    bool vga;
    int transparent;  // -1: none
};

// Writes the GIF at path; a failure of giflib fails the test.
void writeFramedGif(const std::string& path, const FramedGif& g);

}  // namespace tool_testing
