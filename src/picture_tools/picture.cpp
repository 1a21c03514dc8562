// Pictures made from colours alone.
#include "picture_tools/picture.h"

#include "console/run/run_control.h"
#include "host/tables/printable_text.h"

#include <cstring>

namespace picture_tools {

// An index from 0 to 255 is exact as a float, so value and colour agree in each cell.
Picture pictureOfColours(const Colours& colours) {
    Picture picture;
    picture.colours = colours;
    for (int cell = 0; cell < cellCount; ++cell) {
        picture.values[cell] = colours[cell];
    }
    return picture;
}

std::string shownName(const std::string& name) {
    return host::printableName(name);
}

// The line end is added after the escaping, so it stays a real one.
std::string fileMessage(const std::string& name, const std::string& text) {
    return "zebo: " + shownName(name) + ": " + host::printableName(text) + "\n";
}

// Hands its argument back so that a catch block can test the end and read its message in one
// expression.
const console::RunEnd& failureOnly(const console::RunEnd& end) {
    if (end.reason != console::EndReason::fatal) {
        throw Interrupted{};
    }
    return end;
}

// The caller provides 20 x scale bytes at out and a pictureRow from 0 to 19. At scale 3, column 2
// fills bytes 6 to 8.
void paintPictureRow(const Colours& colours, int scale, int pictureRow, std::uint8_t* out) {
    const std::uint8_t* cells = &colours[static_cast<std::size_t>(pictureRow) * pictureSide];
    for (int column = 0; column < pictureSide; ++column) {
        std::memset(out + column * scale, cells[column], static_cast<std::size_t>(scale));
    }
}

}  // namespace picture_tools
