// The words that a picture's name must not be in code: the keywords of C
// and C++, main, the macros that the compilers define without a leading _
// (linux, unix, i386), and the words that NASM reads as a register, a size or a
// directive wherever they stand, so that a label of that name does not
// assemble. A picture named class.txt, main.txt or eax.txt must still
// give code that compiles, links and assembles.
#pragma once

#include <string_view>

namespace picture_tools {

// Is the identifier such a word? C and C++ keywords by their case, NASM's
// words in any case (NASM reads EAX as eax).
bool isReservedWord(std::string_view identifier);

}  // namespace picture_tools
