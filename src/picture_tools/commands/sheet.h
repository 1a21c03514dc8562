// Sheets: many pictures side by side in one indexed PNG, as games and web
// pages take their sprites, with a JSON list of where each one stands; and
// the way back, a sheet cut into picture files.
#pragma once

#include "picture_tools/picture.h"

#include <string>
#include <vector>

namespace picture_tools {

struct SheetLayout {
    int columns = 0;  // pictures a row
    int rows = 0;
    int scale = 1;
    long width() const { return long{columns} * pictureSide * scale; }
    long height() const { return long{rows} * pictureSide * scale; }
};

// columns 0: all in one row. Throws ToolError when the sheet would be
// larger than a sheet may be.
SheetLayout sheetLayout(long pictures, int columns, int scale);

// The sheet's PNG; the places after the last picture are 0.
std::string sheetPng(const std::vector<Colours>& pictures, const SheetLayout& layout,
                     bool transparentZero);

// [{"filename":...,"frame":{"x":..,"y":..,"w":..,"h":..}}, ...], one frame a
// line, in the order of the pictures.
std::string sheetData(const std::vector<std::string>& names, const SheetLayout& layout);

// A JSON string of the text: quotes, backslashes and control characters
// escaped.
std::string jsonString(const std::string& text);

}  // namespace picture_tools
