// The rows of an image into pictures: held whole and fitted, or, for a
// sheet of enlarged pictures, a band at a time, each cell the value of its
// N x N block, checked to be the same all over the block.
#include "picture_tools/input/image_input.h"

#include "picture_tools/colours/pixel_values.h"
#include "picture_tools/input/declared_size.h"
#include "picture_tools/input/image_data_check.h"

#include <array>
#include <string>
#include <vector>

namespace picture_tools {

namespace {

// The cells of one band of pictures (a row of them across the image), each
// cell the value of its block, checked to be the same all over the block.
class BlockGrid {
public:
    // Room for one band only, pictureSide rows of cells, used again for each band. The width must
    // be a whole number of pictures, which readSheetByBlocks checks first: 640 pixels at scale 2
    // are 320 cells, or 16 pictures.
    BlockGrid(long width, int scale, bool byIndex)
        : scale_(scale),
          byIndex_(byIndex),
          cellsAcross_(width / scale),
          cells_(static_cast<std::size_t>(cellsAcross_) * pictureSide) {}

    // Takes image row y; false when a pixel differs from its block.
    bool take(long y, const std::uint32_t* row) {
        // The cell row within the current band: at scale 2, image row 43 is in block row 21, so it
        // lands in cell row 1 of the second band, over what the first band left there.
        const long cellRow = (y / scale_) % pictureSide;
        const bool blockTop = y % scale_ == 0;
        std::uint32_t* cells = &cells_[static_cast<std::size_t>(cellRow * cellsAcross_)];
        for (long cell = 0; cell < cellsAcross_; ++cell) {
            const std::uint32_t* block = row + cell * scale_;
            const std::uint32_t value = valueOf(block[0]);
            // The top row of a block sets the cell and the rows below are held against it, so the
            // rows must come in order from the top.
            if (blockTop) {
                cells[cell] = value;
            } else if (cells[cell] != value) {
                return mismatch(y, cell);
            }
            // The block's first pixel is already matched with the cell; comparing the others in
            // this row with it covers the whole block by the time its last row is taken.
            for (int x = 1; x < scale_; ++x) {
                if (valueOf(block[x]) != value) {
                    return mismatch(y, cell);
                }
            }
        }
        return true;
    }

    // True on the last image row of a band: at scale 2 these are rows 39, 79 and so on. The cells
    // must be read then, before take starts on the next band.
    bool bandDone(long y) const { return (y + 1) % (pictureSide * scale_) == 0; }
    long picturesAcross() const { return cellsAcross_ / pictureSide; }
    // The 400 values of picture column across the band.
    CellValues picture(long across) const {
        // Cuts one picture out of the band, whose cells run across all its pictures: with 320
        // cells across, row 3, column 5 of picture 2 is cell 3 * 320 + 2 * 20 + 5 = 1005.
        CellValues values;
        values.byIndex = byIndex_;
        for (int row = 0; row < pictureSide; ++row) {
            for (int column = 0; column < pictureSide; ++column) {
                values.values[row * pictureSide + column] = cells_[static_cast<std::size_t>(
                    row * cellsAcross_ + across * pictureSide + column)];
            }
        }
        return values;
    }
    // Where the first block that was not of one colour stands.
    long badRow() const { return badRow_; }
    long badCell() const { return badCell_; }

private:
    // Indexes are compared as they are; colours in their normalised form, so that two pixels that
    // normalise alike count as one colour. The cells keep this same form.
    std::uint32_t valueOf(std::uint32_t value) const {
        return byIndex_ ? value : normalised(value);
    }
    // Both are counted in blocks over the whole image, not within a picture; readSheetByBlocks
    // brings them down to a picture's own row and column. Returns false so that take can pass it
    // on.
    bool mismatch(long y, long cell) {
        badRow_ = y / scale_;
        badCell_ = cell;
        return false;
    }

    int scale_;
    bool byIndex_;
    long cellsAcross_;
    std::vector<std::uint32_t> cells_;
    long badRow_ = 0;
    long badCell_ = 0;
};

// The whole image, its values as the reader makes them.
Image heldImage(RasterSource& source, const RasterHeader& header, const ColourChoice& choice) {
    // Nothing here bounds the memory taken: the callers check the header's size before they call
    // this.
    const PixelReader reader(header, choice.key);
    Image image;
    image.width = header.width;
    image.height = header.height;
    image.byIndex = reader.byIndex();
    image.values.resize(static_cast<std::size_t>(header.width * header.height));
    source.rows([&](long y, const std::uint8_t* row) {
        // Each row goes to the place its own y gives, so the result does not hang on the order in
        // which the source delivers the rows.
        reader.convert(y, row, &image.values[static_cast<std::size_t>(y * header.width)]);
    });
    return image;
}

// Each side alone first, so that the product cannot overflow.
bool fitsHeld(long width, long height) {
    return width <= largestHeldPixels && height <= largestHeldPixels &&
           width * height <= largestHeldPixels;
}

// The text of why is set between the size and "it is held whole", so it should end in a comma.
void checkHeld(const RasterHeader& header, const std::string& why) {
    if (!fitsHeld(header.width, header.height)) {
        throw ToolError("the image is " + sizeText(header.width, header.height) + "; " + why +
                        " it is held whole, and may have at most " +
                        std::to_string(largestHeldPixels) + " pixels");
    }
}

}  // namespace

// The size is tested before the run-length data is walked, so a header that declares too much is
// refused without a walk of its runs. The size is returned for the decoder to use.
DeclaredSize checkBeforeDecoding(std::span<const std::uint8_t> bytes, InputKind kind) {
    const DeclaredSize size = declaredSize(kind, bytes);
    const std::string_view name = imageKindName(kind);
    if (!fitsHeld(size.width, size.height)) {
        const bool vowel = name.starts_with("I");  // "an ILBM"
        throw ToolError("the image is " + sizeText(size.width, size.height) +
                        (vowel ? "; an " : "; a ") + std::string(name) +
                        " image is decoded whole, and may have at most " +
                        std::to_string(largestHeldPixels) + " pixels");
    }
    checkImageData(kind, bytes);
    return size;
}

// The header alone decides whether the image is refused for its size; only then are the pixels
// held, fitted to one picture's cells and mapped to colours.
Colours readImagePicture(RasterSource& source, const ReadChoices& choices,
                         Approximation& approximation) {
    const RasterHeader header = source.header();
    if (choices.size.way == SizeWay::blocks) {
        // Refused before any pixel is decoded.
        checkBlocksSize(header.width, header.height);
    } else {
        checkHeld(header, "to be brought to 20 x 20,");
    }
    const Image image = heldImage(source, header, choices.colours);
    CellMapper mapper(choices.colours, approximation);
    // The empty text is the prefix for messages: a lone picture has no number to name.
    return mapper.map(fitPicture(wholeImage(image), choices.size), "");
}

// Streams the sheet: each row is converted, checked by the grid, and at the end of a band the
// finished pictures are mapped. Only the cells of one band and one row of values are held besides
// the pictures themselves.
std::vector<Colours> readSheetByBlocks(RasterSource& source, int scale, const ColourChoice& choice,
                                       Approximation& approximation) {
    const RasterHeader header = source.header();
    const long tile = long{pictureSide} * scale;
    const std::string scaleNote = scale > 1 ? " (--scale " + std::to_string(scale) + ")" : "";
    // At scale 3 a picture is 60 pixels a side, so 180 x 120 passes as 3 by 2 pictures. This is
    // also what lets BlockGrid divide without a remainder, and what makes the last row complete a
    // band.
    if (header.width % tile != 0 || header.height % tile != 0) {
        throw ToolError("the image is " + sizeText(header.width, header.height) +
                        ", which is no whole number of " + sizeText(tile, tile) + " pictures" +
                        scaleNote);
    }
    // The three limits catch different sheets: 40000 x 40000 is within the side limit but has too
    // many pixels, while 5140 x 5120 at scale 1 has few pixels but 257 * 256 = 65792 pictures,
    // over the 65536 allowed.
    if (header.width > largestSheetSide || header.height > largestSheetSide ||
        header.width * header.height > largestSheetPixels ||
        (header.width / tile) * (header.height / tile) > largestSheetPictures) {
        throw ToolError("the image is " + sizeText(header.width, header.height) +
                        "; a sheet is at most " + std::to_string(largestSheetSide) +
                        " pixels a side, " + std::to_string(largestSheetPixels) + " pixels and " +
                        std::to_string(largestSheetPictures) + " pictures");
    }
    const PixelReader reader(header, choice.key);
    BlockGrid grid(header.width, scale, reader.byIndex());
    CellMapper mapper(choice, approximation);
    std::vector<std::uint32_t> values(static_cast<std::size_t>(header.width));
    std::vector<Colours> pictures;
    source.rows([&](long y, const std::uint8_t* row) {
        reader.convert(y, row, values.data());
        if (!grid.take(y, values.data())) {
            // Only whole bands are in pictures so far, so the column of the bad cell is added:
            // with 32 pictures done, bad cell 45 is in column 45 / 20 = 2, which makes it picture
            // 35, and its own column there is 45 % 20 + 1 = 6.
            const std::size_t number = pictures.size() + grid.badCell() / pictureSide + 1;
            throw ToolError("picture " + std::to_string(number) + " is not made of " +
                            sizeText(scale, scale) + " blocks of one colour" + scaleNote +
                            " (the block of row " +
                            std::to_string(grid.badRow() % pictureSide + 1) + ", column " +
                            std::to_string(grid.badCell() % pictureSide + 1) + " is not)");
        }
        if (grid.bandDone(y)) {
            for (long across = 0; across < grid.picturesAcross(); ++across) {
                const std::string where = "picture " + std::to_string(pictures.size() + 1) + ": ";
                pictures.push_back(mapper.map(grid.picture(across), where));
            }
        }
    });
    return pictures;
}

// The tile's width and height are divided by, so neither may be 0. A 60 x 40 sheet in 20 x 20
// tiles gives six places, the fourth at x 0, y 20.
std::vector<SheetPlace> tilePlaces(long sheetWidth, long sheetHeight, long width, long height) {
    if (sheetWidth % width != 0 || sheetHeight % height != 0) {
        throw ToolError("the image is " + sizeText(sheetWidth, sheetHeight) +
                        ", which is no whole number of " + sizeText(width, height) + " tiles");
    }
    const long across = sheetWidth / width;
    const long down = sheetHeight / height;
    // Checked before the list is built, so that tiny tiles on a large sheet cannot make it grow
    // past the limit.
    if (across * down > largestSheetPictures) {
        throw ToolError("the image is " + sizeText(sheetWidth, sheetHeight) + ", " +
                        std::to_string(across * down) + " tiles of " + sizeText(width, height) +
                        "; a sheet holds at most " + std::to_string(largestSheetPictures) +
                        " pictures");
    }
    std::vector<SheetPlace> places;
    for (long row = 0; row < down; ++row) {
        for (long column = 0; column < across; ++column) {
            places.push_back({column * width, row * height, width, height});
        }
    }
    return places;
}

// The places are asked for first, from the header's size, so an error thrown by placesOf comes
// before any pixel is read. Places may overlap or repeat, as each is cut on its own, and the
// pictures come back in the order of the places.
std::vector<Colours> readSheetPlaces(
    RasterSource& source,
    const std::function<std::vector<SheetPlace>(long width, long height)>& placesOf,
    const ReadChoices& choices, Approximation& approximation) {
    const RasterHeader header = source.header();
    const std::vector<SheetPlace> places = placesOf(header.width, header.height);
    checkHeld(header, "to be cut into pictures,");
    const Image image = heldImage(source, header, choices.colours);
    CellMapper mapper(choices.colours, approximation);
    std::vector<Colours> pictures;
    for (const SheetPlace& place : places) {
        const std::string where = "picture " + std::to_string(pictures.size() + 1) + ": ";
        // Right and bottom edges may touch the sheet's: on a 40-pixel-wide sheet x 20 with width
        // 20 passes, x 21 does not. A bad place ends the whole reading, even after good ones.
        if (place.x < 0 || place.y < 0 || place.width < 1 || place.height < 1 ||
            place.x + place.width > image.width || place.y + place.height > image.height) {
            throw ToolError(where + "the place " + sizeText(place.width, place.height) + " at " +
                            std::to_string(place.x) + "," + std::to_string(place.y) +
                            " is not inside the " + sizeText(image.width, image.height) + " sheet");
        }
        // The view points at the held image, which therefore has to stay in place while the
        // pictures are cut.
        const ImageView view{&image, place.x, place.y, place.width, place.height};
        try {
            pictures.push_back(mapper.map(fitPicture(view, choices.size), where));
        } catch (const ToolError& error) {
            // A message that already starts with the picture's number is kept as it is, so that
            // the number is not given twice.
            const std::string what = error.what();
            // fitPicture's own words name "the image": here it is a tile.
            throw ToolError(what.starts_with("picture ") ? what : where + what);
        }
    }
    return pictures;
}

}  // namespace picture_tools
