// A picture as the tools carry it from one format to another: the 400 cell
// values as they were read, and the colour that each one shows.
//
// Both are kept because the formats differ in what they take: a picture
// file keeps a value as read (2.5 stays 2.5, as a save would write it back),
// every other format takes the colour that painting shows for it (2).
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace console {
struct RunEnd;
}

namespace picture_tools {

inline constexpr int pictureSide = 20;
inline constexpr int cellCount = pictureSide * pictureSide;

// One palette index a cell, row after row from the top left.
using Colours = std::array<std::uint8_t, cellCount>;

struct Picture {
    std::array<float, cellCount> values{};
    Colours colours{};
};

// A picture whose values are its colours, as every format but the picture
// file gives one.
Picture pictureOfColours(const Colours& colours);

// One pixel row of a picture enlarged by scale: the 20 x scale indexes of
// its cell row pictureRow, written from out on.
void paintPictureRow(const Colours& colours, int scale, int pictureRow, std::uint8_t* out);

// Why one input or output failed: the text after "zebo: NAME: ".
class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file name as the tools' messages show it: control bytes escaped (\x1b),
// so that a name cannot reprogram the terminal it is shown on.
std::string shownName(const std::string& name);
// One line of a message about a file: "zebo: NAME: TEXT\n", both escaped.
std::string fileMessage(const std::string& name, const std::string& text);

// The user asked the tools to stop (Ctrl+C, SIGTERM, SIGHUP): unwinds the
// work in hand, which removes what it had half written.
struct Interrupted {};

// A run-time error of the file channel is the failure of the file in hand;
// any other end of the run is the user asking to stop (Interrupted).
const console::RunEnd& failureOnly(const console::RunEnd& end);

}  // namespace picture_tools
