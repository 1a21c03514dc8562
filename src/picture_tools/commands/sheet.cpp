// Laying pictures out on a sheet.
#include "picture_tools/commands/sheet.h"

#include "console/screen/palette.h"
#include "picture_tools/input/image_input.h"
#include "picture_tools/output/png_output.h"

#include <cstdio>
#include <cstring>

namespace picture_tools {

// Works only from the count and the options, so a sheet can be refused before any picture is read.
SheetLayout sheetLayout(long pictures, int columns, int scale) {
    if (pictures < 1 || pictures > largestSheetPictures) {
        throw ToolError("a sheet holds at most " + std::to_string(largestSheetPictures) +
                        " pictures");
    }
    SheetLayout layout;
    layout.scale = scale;
    // Asking for more columns than there are pictures would leave blank places in a single row, so
    // the count is cut to the pictures: 5 pictures in 8 columns become 5 columns.
    layout.columns = static_cast<int>(columns == 0 || columns > pictures ? pictures : columns);
    // Rounds up so that a part-filled last row counts: 7 pictures in 3 columns give (7 + 2) / 3 =
    // 3 rows.
    layout.rows = static_cast<int>((pictures + layout.columns - 1) / layout.columns);
    // Both sides are tested before the product, so the area is multiplied out only for sides
    // within their limit.
    if (layout.width() > largestSheetSide || layout.height() > largestSheetSide ||
        layout.width() * layout.height() > largestSheetPixels) {
        throw ToolError("the sheet would be " + std::to_string(layout.width()) + " x " +
                        std::to_string(layout.height()) + "; a sheet is at most " +
                        std::to_string(largestSheetSide) + " pixels a side and " +
                        std::to_string(largestSheetPixels) +
                        " pixels (give --columns, or a smaller --scale)");
    }
    return layout;
}

std::string sheetPng(const std::vector<Colours>& pictures, const SheetLayout& layout,
                     bool transparentZero) {
    IndexedImage image;
    image.width = static_cast<int>(layout.width());
    image.height = static_cast<int>(layout.height());
    image.palette = console::defaultPalette().data();
    image.transparentZero = transparentZero;
    const int pictureWidth = pictureSide * layout.scale;
    // Makes one pixel row of the sheet at a time, one byte a pixel. It refers to locals and
    // parameters of this function, which is fine because the image is encoded before the return.
    image.fillRow = [&](int y, std::uint8_t* row) {
        // At scale 2 a picture is 40 pixels high, so y = 87 falls in sheet row 87 / 40 = 2 and in
        // that picture's cell row (87 / 2) % 20 = 3.
        const long sheetRow = y / pictureWidth;
        const int cellRow = (y / layout.scale) % pictureSide;
        for (int column = 0; column < layout.columns; ++column) {
            const std::size_t number = static_cast<std::size_t>(sheetRow * layout.columns + column);
            std::uint8_t* out = row + static_cast<std::size_t>(column) * pictureWidth;
            if (number < pictures.size()) {
                paintPictureRow(pictures[number], layout.scale, cellRow, out);
            } else {
                std::memset(out, 0, static_cast<std::size_t>(pictureWidth));
            }
        }
    };
    return encodeIndexedPng(image);
}

std::string jsonString(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string sheetData(const std::vector<std::string>& names, const SheetLayout& layout) {
    const long side = long{pictureSide} * layout.scale;
    std::string text = "[\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The places must follow the same numbering as sheetPng: with 3 columns at scale 2,
        // picture 4 (counted from 0) stands at x = 40, y = 40.
        const long x = static_cast<long>(i % static_cast<std::size_t>(layout.columns)) * side;
        const long y = static_cast<long>(i / static_cast<std::size_t>(layout.columns)) * side;
        text += "  {\"filename\":" + jsonString(names[i]) +
                ",\"frame\":{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
                ",\"w\":" + std::to_string(side) + ",\"h\":" + std::to_string(side) + "}}";
        text += i + 1 < names.size() ? ",\n" : "\n";
    }
    return text + "]\n";
}

}  // namespace picture_tools
