// A picture as source code for a game, and as plain data: C, assembly for
// NASM and for the GNU assembler, BASIC DATA lines, JSON and raw bytes.
// Every one holds each cell's colour, row after row from the top left.
//
// The assembly is made to be linked: the picture is an exported, sized
// symbol in read-only data, so a C program that declares
// `extern const unsigned char NAME[400];` finds it.
#pragma once

#include "picture_tools/picture.h"

#include <string>
#include <string_view>

namespace picture_tools {

// The name of a file made into an identifier that C, C++ and NASM all
// take and none keeps for itself, and from which NAME_WIDTH, NAME_HEIGHT,
// NAME_palette and NAME_H are made the same way: other characters become
// "_", each run of "_" one "_", a leading digit gets a "_" before it, a "_"
// before a capital letter goes, a word that one of them keeps for itself
// (a keyword, main, linux, a register or a directive of NASM) gets a "_"
// after it, and nothing at all (or "_" alone) gives "picture". A name ending
// in "_" is joined to WIDTH and the rest without another: main_WIDTH.
std::string cIdentifier(std::string_view name);
// Is the name such an identifier already?
bool isCIdentifier(std::string_view name);
// What is wrong with a --name that is not such an identifier.
std::string nameError(const std::string& name);

// #define NAME_WIDTH 20, #define NAME_HEIGHT 20 and
// static const unsigned char NAME[400], 20 values a line; with palette
// also NAME_palette[768], the 6-bit VGA palette. A header (.h) is guarded
// against being included twice.
std::string cSource(const Colours& colours, const std::string& name, bool palette, bool header);

// NASM: global NAME, NAME_WIDTH and NAME_HEIGHT equ 20, then in
// .rodata the label NAME and 20 lines of 20 db values. GNU as: the same in
// .section .rodata with .global, .type and .size. With palette also
// NAME_palette, the 768 6-bit values.
std::string nasmSource(const Colours& colours, const std::string& name, bool palette);
std::string gasSource(const Colours& colours, const std::string& name, bool palette);

// The VGA palette alone as such data: NAME, 768 6-bit values.
std::string nasmPalette(const std::string& name);
std::string gasPalette(const std::string& name);

// 20 lines "N DATA v,v,...", numbered from firstLine by step; firstLine 0
// leaves the numbers out. Lines end in carriage return and line feed, as
// BASIC of the PC reads them.
std::string basicData(const Colours& colours, int firstLine, int step);

// {"width":20,"height":20,"pixels":[400 numbers]}
std::string jsonPixels(const Colours& colours);

// 400 bytes.
std::string rawBytes(const Colours& colours);

}  // namespace picture_tools
