// The tools' own JSON read back: a picture as `zebo convert --to json`
// writes it ({"width":20,"height":20,"pixels":[400 numbers]}), and the
// frames of a sheet as `zebo sheet --data` writes them
// ([{"filename":...,"frame":{"x":..,"y":..,"w":..,"h":..}}, ...]).
#pragma once

#include "picture_tools/input/image_input.h"
#include "picture_tools/picture.h"

#include <string>
#include <string_view>
#include <vector>

namespace picture_tools {

// Throws ToolError saying what is wrong: no JSON at all, JSON that is not
// a picture of ours, a size that is not 20 x 20, a pixel that is no colour.
Colours pictureFromJson(std::string_view text);

struct SheetFrame {
    std::string filename;
    SheetPlace place;
};

// Throws ToolError naming the frame that is wrong.
std::vector<SheetFrame> sheetFramesFromJson(std::string_view text);

}  // namespace picture_tools
