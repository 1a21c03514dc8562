// Writing the cells out as text of other languages.
#include "picture_tools/code_export.h"

#include "console/screen/palette.h"

#include <algorithm>
#include <iterator>

namespace picture_tools {

namespace {

// Turns a picture's colours into C source, assembler data, BASIC DATA lines, JSON or raw bytes.
// Each exporter builds and returns one whole string and keeps nothing between calls. The C,
// assembler and BASIC forms share rowValues, so a change there reaches all three, while JSON and
// raw bytes walk the cells themselves. Names go into the output as given; cIdentifier is the step
// that turns arbitrary text into a name C accepts.
constexpr std::string_view cKeywords[] = {
    "auto",     "break",   "case",    "char",     "const",      "continue", "default",  "do",
    "double",   "else",    "enum",    "extern",   "float",      "for",      "goto",     "if",
    "inline",   "int",     "long",    "register", "restrict",   "return",   "short",    "signed",
    "sizeof",   "static",  "struct",  "switch",   "typedef",    "union",    "unsigned", "void",
    "volatile", "while",   "_Bool",   "_Complex", "_Imaginary", "bool",     "true",     "false",
    "nullptr",  "alignas", "alignof", "constexpr"};

// A multiple of three, so that no red, green, blue triple is split across lines: eight colours a
// line.
constexpr int paletteValuesALine = 24;

bool isIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isIdentifierPart(char c) {
    return isIdentifierStart(c) || (c >= '0' && c <= '9');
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

std::string assembly(const Colours& colours, const std::string& name, std::string_view directive) {
    std::string text = name + ":\n";
    for (int row = 0; row < pictureSide; ++row) {
        text += "    ";
        text += directive;
        text += ' ';
        text += rowValues(colours, row, ", ");
        text += '\n';
    }
    return text;
}

}  // namespace

bool isCIdentifier(std::string_view name) {
    // The empty test has to come first, because front() needs at least one character.
    if (name.empty() || !isIdentifierStart(name.front()) ||
        !std::all_of(name.begin(), name.end(), isIdentifierPart)) {
        return false;
    }
    return std::find(std::begin(cKeywords), std::end(cKeywords), name) == std::end(cKeywords);
}

// Bytes outside ASCII letters, digits and underscore each become one underscore, so "2nd-pic"
// gives "2nd_pic" and then "_2nd_pic". Different names can end up the same: "a-b" and "a_b" both
// give "a_b".
std::string cIdentifier(std::string_view name) {
    std::string identifier;
    for (char c : name) {
        identifier += isIdentifierPart(c) ? c : '_';
    }
    if (identifier.empty()) {
        return "picture";
    }
    if (!isIdentifierStart(identifier.front())) {
        identifier.insert(identifier.begin(), '_');
    }
    // Only a keyword can still fail here; "int" becomes "int_", and no keyword in the table ends
    // in an underscore.
    if (!isCIdentifier(identifier)) {
        identifier += '_';
    }
    return identifier;
}

std::string cSource(const Colours& colours, const std::string& name, bool palette, bool header) {
    std::string text;
    if (header) {
        text += "#ifndef " + name + "_H\n#define " + name + "_H\n\n";
    }
    // The sizes 20 and 400 are written out as text, while the loops run to pictureSide, so the two
    // must change together.
    text += "#define " + name + "_WIDTH 20\n";
    text += "#define " + name + "_HEIGHT 20\n\n";
    text += "static const unsigned char " + name + "[400] = {\n";
    for (int row = 0; row < pictureSide; ++row) {
        text += "    " + rowValues(colours, row, ", ");
        // rowValues leaves no separator at the end of a row, so the comma between rows is added
        // here.
        text += row < pictureSide - 1 ? ",\n" : "\n";
    }
    text += "};\n";
    if (palette) {
        const auto& vga = console::defaultPalette();
        text += "\nstatic const unsigned char " + name + "_palette[768] = {\n";
        for (std::size_t i = 0; i < vga.size(); ++i) {
            text += i % paletteValuesALine == 0 ? "    " : " ";
            text += std::to_string(vga[i]);
            if (i + 1 < vga.size()) {
                // Value 23 ends its line and value 24 starts the next with the indent; the last
                // value gets no comma.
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

std::string nasmSource(const Colours& colours, const std::string& name) {
    return assembly(colours, name, "db");
}

std::string gasSource(const Colours& colours, const std::string& name) {
    return assembly(colours, name, ".byte");
}

std::string basicData(const Colours& colours, int firstLine, int step) {
    std::string text;
    for (int row = 0; row < pictureSide; ++row) {
        // A firstLine of 0 leaves the numbers out and step unused; 100 with step 10 numbers the
        // rows 100, 110, 120 and so on.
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
    // Built from a range, not a C string, so cells of colour 0 are kept as bytes.
    return std::string(colours.begin(), colours.end());
}

}  // namespace picture_tools
