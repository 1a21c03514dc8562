// SDL2_image's decoders as a module of their own (zebo-images.so), so that
// only a run that reads a BMP, PCX, ILBM, QOI or TGA image loads SDL2_image
// and the libraries it brings. The program finds the module's one object by
// its name, and reaches the decoder of sdl_image_decoder.h through it.
#pragma once

#include "picture_tools/input/sdl_image_decoder.h"

namespace picture_tools {

inline constexpr char sdlImageModuleFile[] = "zebo-images.so";
inline constexpr char sdlImageModuleSymbol[] = "zebo_sdl_image_module";

struct SdlImageModule {
    decltype(&sdlImageDecoder) decoder;
};

}  // namespace picture_tools
