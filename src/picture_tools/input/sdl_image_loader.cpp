// The decoder of sdl_image_decoder.h for the program itself: loads the
// images module at the first image that needs it and hands the bytes on.
// (The tests link the decoders themselves instead.)
#include "host/desktop/module_loader.h"
#include "picture_tools/input/sdl_image_module.h"
#include "picture_tools/picture.h"

namespace picture_tools {

std::unique_ptr<RasterSource> sdlImageDecoder(std::span<const std::uint8_t> bytes, InputKind kind,
                                              DeclaredSize declared, std::string_view formatName,
                                              host::InterruptSource& interrupts) {
    std::string error;
    const auto* module = static_cast<const SdlImageModule*>(
        host::modules::moduleSymbol(sdlImageModuleFile, sdlImageModuleSymbol, error));
    if (module == nullptr) {
        throw ToolError("cannot decode " + std::string(formatName) + " images here: " + error);
    }
    return module->decoder(bytes, kind, declared, formatName, interrupts);
}

}  // namespace picture_tools
