// PNGs into pictures: any PNG that libpng reads (grey, RGB, RGBA, indexed;
// 1 to 16 bits; interlaced or not), cut into pictures of 20 x 20 cells,
// each cell an N x N block of one colour (N = 1 for a picture at real
// size; larger for an enlarged export).
//
// An indexed PNG whose palette is the VGA palette is read by index, every
// index as it is. Any other is read by colour: a pixel whose alpha is
// below 128 is 0, an opaque colour that is exactly one of the colours 1 to
// 247 is the lowest such index, and any other colour is approximated by
// the nearest of them.
//
// The declared size is checked before any pixel memory is taken, and
// rows are read one at a time where the PNG allows it, so a huge declared
// size (a "PNG bomb") is refused at once and memory stays bounded.
#pragma once

#include "host/interrupt.h"
#include "picture_tools/colour_match.h"
#include "picture_tools/picture.h"

#include <string>
#include <vector>

namespace picture_tools {

// The largest N of an enlarged picture that is read back, as --scale
// writes it.
inline constexpr int largestScale = 64;
// The largest side of a sheet, the most pixels and the most pictures one
// may have: enough for thousands of enlarged pictures, and few enough that
// all its pictures fit in memory and it reads in a few seconds.
inline constexpr long largestSheetSide = 65535;
inline constexpr long largestSheetPixels = 1L << 30;
inline constexpr long largestSheetPictures = 65536;

struct ColourChoice {
    Metric metric = Metric::oklab;
    bool exact = false;  // an approximated pixel fails the input
};

// What reading by colour did, for the line on standard error.
struct Approximation {
    bool byColour = false;  // false: read by index from a VGA palette
    long pixels = 0;        // picture pixels (cells) read
    long approximated = 0;
    double largestDistance = 0.0;
};

// A PNG that holds one picture: 20 x 20, or 20N x 20N of N x N blocks of
// one colour (N up to largestScale), which reads as the 20 x 20 it
// enlarges. Throws ToolError (naming the size when it is the size that is
// wrong), or Interrupted.
Colours readPngPicture(const std::string& path, const ColourChoice& choice,
                       host::InterruptSource& interrupts, Approximation& approximation);

// A PNG of pictures side by side, each 20N x 20N (N = scale), row by row
// from the top left. Throws as readPngPicture does.
std::vector<Colours> readPngSheet(const std::string& path, int scale, const ColourChoice& choice,
                                  host::InterruptSource& interrupts, Approximation& approximation);

}  // namespace picture_tools
