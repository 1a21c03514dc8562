// Programs that are not ZEBO, for the tests of its image input: they make
// the input files (PIL, ImageMagick, netpbm) and read them independently
// (PIL, netpbm), so that what the tools read can be checked against what
// the files hold.
//
// Each is found where Debian puts it, never by PATH alone: python3 on PATH
// may be an interpreter without PIL, and convert on PATH may be something
// other than ImageMagick's.
#pragma once

#include "vga_oracle.h"

#include <string>
#include <vector>

namespace tool_testing {

// Debian's python3 when it has PIL, else "".
std::string pythonWithPil();
// ImageMagick's convert (convert-im6.q16 and the like), else "".
std::string imageMagick();
// A netpbm program by name ("ppmtoilbm"), else "".
std::string netpbm(const std::string& name);

// Runs the program with the arguments (no shell); standard output goes to
// the file outPath when given. True when it exits 0.
bool runProgram(const std::vector<std::string>& arguments, const std::string& outPath = "");

// Runs Python code under pythonWithPil() with the arguments in sys.argv[1:].
bool runPython(const std::string& code, const std::vector<std::string>& arguments);

// An image as PIL reads it: the first frame, its palette and transparent
// index when it is indexed, else every pixel as red, green, blue, alpha.
struct PilImage {
    int width = 0;
    int height = 0;
    bool indexed = false;
    std::vector<Colour> palette;
    int transparentIndex = -1;
    std::vector<int> indexes;  // indexed
    struct Pixel {
        Colour colour;
        int alpha = 255;
    };
    std::vector<Pixel> pixels;  // otherwise

    // Every pixel as a colour and an alpha, indexed ones through the palette.
    Pixel at(int x, int y) const;
};

// Reads the file with PIL; fails the test when PIL cannot.
PilImage readWithPil(const std::string& path);

// Is each palette entry the VGA entry of its index, in one of the widenings
// of its components?
bool isVgaPalette(const std::vector<Colour>& palette);

}  // namespace tool_testing
