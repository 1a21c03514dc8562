// The images module's one entry: the decoder of sdl_image_decoder.cpp,
// which the module holds.
#include "picture_tools/input/sdl_image_module.h"

extern "C" {
__attribute__((
    visibility("default"))) extern const picture_tools::SdlImageModule zebo_sdl_image_module;
const picture_tools::SdlImageModule zebo_sdl_image_module{&picture_tools::sdlImageDecoder};
}
