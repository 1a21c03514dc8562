// Writing the cells out as text of other languages.
#include "picture_tools/output/code_export.h"

#include "console/screen/palette.h"
#include "picture_tools/output/reserved_words.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace picture_tools {

namespace {

constexpr int paletteValuesALine = 24;
constexpr int paletteValues = 768;

bool isIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isIdentifierPart(char c) {
    return isIdentifierStart(c) || (c >= '0' && c <= '9');
}

// C and C++ keep for themselves, in every scope and for macros too, each
// name with a double _ anywhere and each that starts with _ and a capital
// letter; NASM's own macros (__FILE__, __SECT__, __?LINE?__) are all of
// the first kind. A lone _ would give _WIDTH.
bool hasReservedForm(std::string_view name) {
    return name == "_" || name.find("__") != std::string_view::npos ||
           (name.size() >= 2 && name[0] == '_' && name[1] >= 'A' && name[1] <= 'Z');
}

// The names made from the picture's: joined by one _, or by the name's own
// when it ends in one (main_ gives main_WIDTH, never main__WIDTH).
std::string derivedName(const std::string& name, std::string_view suffix) {
    return name + (name.ends_with('_') ? "" : "_") + std::string(suffix);
}

// The values of row, separated by separator.
std::string rowValues(const Colours& colours, int row, std::string_view separator) {
    std::string line;
    for (int column = 0; column < pictureSide; ++column) {
        if (column > 0) {
            line += separator;
        }
        line += std::to_string(colours[row * pictureSide + column]);
    }
    return line;
}

// Lines of values, count values a line, each line directive then the
// values separated by ", ".
std::string dataLines(const std::uint8_t* values, int count, int aLine,
                      std::string_view directive) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i % aLine == 0) {
            text += "    ";
            text += directive;
            text += ' ';
        } else {
            text += ", ";
        }
        text += std::to_string(values[i]);
        if ((i + 1) % aLine == 0 || i + 1 == count) {
            text += '\n';
        }
    }
    return text;
}

const std::uint8_t* vgaValues() {
    return console::defaultPalette().data();
}

// One exported block of data and its label, for NASM.
std::string nasmBlock(const std::string& label, const std::uint8_t* values, int count, int aLine) {
    return label + ":\n" + dataLines(values, count, aLine, "db");
}

// A NASM file of read-only data under the labels, which are exported. On
// ELF it says that it needs no executable stack, as a C compiler's objects
// do, so that the linker does not give the program one.
std::string nasmFile(const std::vector<std::string>& labels, const std::string& head,
                     const std::string& data) {
    std::string text;
    for (const std::string& label : labels) {
        text += "global " + label + "\n";
    }
    text += head;
    text += "\nsection .rodata\n" + data;
    text +=
        "\n%ifidn __OUTPUT_FORMAT__, elf64\n"
        "section .note.GNU-stack noalloc noexec nowrite progbits\n"
        "%elifidn __OUTPUT_FORMAT__, elf32\n"
        "section .note.GNU-stack noalloc noexec nowrite progbits\n"
        "%elifidn __OUTPUT_FORMAT__, elfx32\n"
        "section .note.GNU-stack noalloc noexec nowrite progbits\n"
        "%endif\n";
    return text;
}

// One exported, sized object for the GNU assembler.
std::string gasBlock(const std::string& label, const std::uint8_t* values, int count, int aLine) {
    return "    .global " + label + "\n    .type " + label + ", %object\n    .size " + label +
           ", " + std::to_string(count) + "\n" + label + ":\n" +
           dataLines(values, count, aLine, ".byte");
}

std::string gasFile(const std::string& head, const std::string& data) {
    return head + "\n    .section .rodata\n" + data +
           "\n    .section .note.GNU-stack,\"\",%progbits\n";
}

}  // namespace

bool isCIdentifier(std::string_view name) {
    if (name.empty() || !isIdentifierStart(name.front()) ||
        !std::all_of(name.begin(), name.end(), isIdentifierPart)) {
        return false;
    }
    return !isReservedWord(name) && !hasReservedForm(name);
}

std::string nameError(const std::string& name) {
    if (isReservedWord(name)) {
        return "--name " + name +
               " is a word that C, C++ or NASM keeps for itself; give another, "
               "such as " +
               name + "_";
    }
    const bool identifier = !name.empty() && isIdentifierStart(name.front()) &&
                            std::all_of(name.begin(), name.end(), isIdentifierPart);
    if (identifier) {
        return "--name " + name +
               " is a name that C and C++ keep for themselves (a double _, or _ and a capital "
               "letter first, or _ alone); give another, such as " +
               cIdentifier(name);
    }
    return "--name takes a C identifier (letters, digits and _, not a digit first, no keyword), "
           "not " +
           name;
}

std::string cIdentifier(std::string_view name) {
    // Every run of characters that cannot stand in a name, and of _, is one
    // _, so that no double _ is made; a name that was fine stays as it is.
    std::string identifier;
    for (char c : name) {
        const char kept = isIdentifierPart(c) ? c : '_';
        if (kept != '_' || !identifier.ends_with('_')) {
            identifier += kept;
        }
    }
    if (identifier.empty() || identifier == "_") {
        return "picture";
    }
    if (!isIdentifierStart(identifier.front())) {
        identifier.insert(identifier.begin(), '_');
    }
    if (hasReservedForm(identifier)) {
        identifier.erase(0, 1);  // _ and a capital letter: the capital first
    }
    if (isReservedWord(identifier)) {
        identifier += '_';
    }
    return identifier;
}

std::string cSource(const Colours& colours, const std::string& name, bool palette, bool header) {
    std::string text;
    if (header) {
        const std::string guard = derivedName(name, "H");
        text += "#ifndef " + guard + "\n#define " + guard + "\n\n";
    }
    text += "#define " + derivedName(name, "WIDTH") + " 20\n";
    text += "#define " + derivedName(name, "HEIGHT") + " 20\n\n";
    text += "static const unsigned char " + name + "[400] = {\n";
    for (int row = 0; row < pictureSide; ++row) {
        text += "    " + rowValues(colours, row, ", ");
        text += row < pictureSide - 1 ? ",\n" : "\n";
    }
    text += "};\n";
    if (palette) {
        const auto& vga = console::defaultPalette();
        text += "\nstatic const unsigned char " + derivedName(name, "palette") + "[768] = {\n";
        for (std::size_t i = 0; i < vga.size(); ++i) {
            text += i % paletteValuesALine == 0 ? "    " : " ";
            text += std::to_string(vga[i]);
            if (i + 1 < vga.size()) {
                text += (i + 1) % paletteValuesALine == 0 ? ",\n" : ",";
            } else {
                text += "\n";
            }
        }
        text += "};\n";
    }
    if (header) {
        text += "\n#endif\n";
    }
    return text;
}

std::string nasmSource(const Colours& colours, const std::string& name, bool palette) {
    std::vector<std::string> labels = {name};
    std::string data = nasmBlock(name, colours.data(), cellCount, pictureSide);
    if (palette) {
        labels.push_back(derivedName(name, "palette"));
        data += nasmBlock(labels.back(), vgaValues(), paletteValues, paletteValuesALine);
    }
    return nasmFile(
        labels,
        derivedName(name, "WIDTH") + " equ 20\n" + derivedName(name, "HEIGHT") + " equ 20\n", data);
}

std::string gasSource(const Colours& colours, const std::string& name, bool palette) {
    std::string data = gasBlock(name, colours.data(), cellCount, pictureSide);
    if (palette) {
        data +=
            gasBlock(derivedName(name, "palette"), vgaValues(), paletteValues, paletteValuesALine);
    }
    return gasFile("    .set " + derivedName(name, "WIDTH") + ", 20\n    .set " +
                       derivedName(name, "HEIGHT") + ", 20\n",
                   data);
}

std::string nasmPalette(const std::string& name) {
    return nasmFile({name}, "", nasmBlock(name, vgaValues(), paletteValues, paletteValuesALine));
}

std::string gasPalette(const std::string& name) {
    return gasFile("", gasBlock(name, vgaValues(), paletteValues, paletteValuesALine));
}

std::string basicData(const Colours& colours, int firstLine, int step) {
    std::string text;
    for (int row = 0; row < pictureSide; ++row) {
        if (firstLine != 0) {
            text += std::to_string(firstLine + row * step) + " ";
        }
        text += "DATA " + rowValues(colours, row, ",") + "\r\n";
    }
    return text;
}

std::string jsonPixels(const Colours& colours) {
    std::string text = "{\"width\":20,\"height\":20,\"pixels\":[";
    for (int cell = 0; cell < cellCount; ++cell) {
        if (cell > 0) {
            text += ',';
        }
        text += std::to_string(colours[cell]);
    }
    text += "]}\n";
    return text;
}

std::string rawBytes(const Colours& colours) {
    return std::string(colours.begin(), colours.end());
}

}  // namespace picture_tools
