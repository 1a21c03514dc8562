// Pictures made from colours alone.
#include "picture_tools/picture.h"

namespace picture_tools {

Picture pictureOfColours(const Colours& colours) {
    Picture picture;
    picture.colours = colours;
    for (int cell = 0; cell < cellCount; ++cell) {
        picture.values[cell] = colours[cell];
    }
    return picture;
}

}  // namespace picture_tools
