// Parts of the program that few runs need live in modules of their own,
// loaded by the run that needs them: the window (SDL2, X11 and the sound,
// input and display libraries they bring) and SDL2_image's decoders (with
// the JPEG, TIFF and WebP libraries it brings). A picture tool or the play
// host then starts as a small program starts, mapping none of them.
//
// A module is looked for in the folder where the installed program keeps
// its modules, found from the program's own file (so that an installed
// tree still works where it was moved whole, as a package's throwaway root
// is), and then beside the program's own file (a build tree).
#pragma once

#include <string>

namespace host::modules {

// The address of the object named symbol in the module file fileName
// ("zebo-window.so"), which is loaded if it is not loaded yet and then
// stays for the rest of the run, since what it makes may outlive any
// caller. nullptr, with the reason in error, when no module of that name
// can be loaded or it lacks the symbol.
const void* moduleSymbol(const std::string& fileName, const char* symbol, std::string& error);

}  // namespace host::modules
