// The files panel's Download PNG: a picture file or an image of the
// program's folder as an indexed PNG of the VGA palette, each cell a
// block of the chosen scale. The picture is the one an open would show:
// a picture file read as the editor opens it, an image as the editor's
// images read it.
//
// The page asks for one while the program waits (between two runs too),
// since making the PNG waits for the browser's zlib as a key wait does.
#pragma once

#include "console/files/image_formats.h"
#include "picture_tools/page/zlib_streams.h"

#include <string>

namespace host::web {

// The PNG the page asked for, handed to the page, or why there is none.
void servePngRequest(const console::ImageFormats* images,
                     const picture_tools::page::ZlibStreams& zlib);

}  // namespace host::web
