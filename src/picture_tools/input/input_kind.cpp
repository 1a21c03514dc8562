// The signatures and the marks of text that is no picture. A picture file
// written by a save holds only digits, blanks, "-", ".", "E", "+", ","
// and line ends, so a text whose first line starts with a word, a "#", a
// "{" or a label is plainly something else.
#include "picture_tools/input/input_kind.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace picture_tools {

namespace {

using Bytes = std::span<const std::uint8_t>;

bool startsWith(Bytes bytes, std::string_view prefix, std::size_t at = 0) {
    return bytes.size() >= at + prefix.size() &&
           std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
}

std::uint32_t littleEndian32(Bytes bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) |
           (std::uint32_t{bytes[at + 2]} << 16) | (std::uint32_t{bytes[at + 3]} << 24);
}

// The binary kinds by their signatures.
struct Signature {
    std::string_view bytes;
    std::size_t at;
    InputKind kind;
    std::string_view what;
};

constexpr std::string_view pngSignature{"\x89PNG\r\n\x1a\n", 8};

const std::array<Signature, 21> signatures = {{
    {pngSignature, 0, InputKind::png, "PNG"},
    {"GIF87a", 0, InputKind::gif, "GIF"},
    {"GIF89a", 0, InputKind::gif, "GIF"},
    {"qoif", 0, InputKind::qoi, "QOI"},
    {{"\xff\xd8\xff", 3}, 0, InputKind::other, "a JPEG image"},
    {{"II*\0", 4}, 0, InputKind::other, "a TIFF image"},
    {{"MM\0*", 4}, 0, InputKind::other, "a TIFF image"},
    {"WEBP", 8, InputKind::other, "a WebP image"},
    {"ftypavif", 4, InputKind::other, "an AVIF image"},
    {"ftypheic", 4, InputKind::other, "a HEIF image"},
    {{"\xff\x0a", 2}, 0, InputKind::other, "a JPEG XL image"},
    {{"\0\0\0\x0cJXL ", 8}, 0, InputKind::other, "a JPEG XL image"},
    {"8BPS", 0, InputKind::other, "a Photoshop image"},
    {"gimp xcf", 0, InputKind::other, "a GIMP image"},
    {"%PDF-", 0, InputKind::other, "a PDF document"},
    {"%!PS", 0, InputKind::other, "a PostScript document"},
    {{"PK\3\4", 4}, 0, InputKind::other, "a ZIP archive"},
    {{"\x1f\x8b", 2}, 0, InputKind::other, "a gzip archive"},
    {{"\x7f"
      "ELF",
      4},
     0,
     InputKind::other,
     "a program (ELF)"},
    {{"<?xml", 5}, 0, InputKind::other, "an XML document"},
    {"<svg", 0, InputKind::other, "an SVG image"},
}};

// A Windows bitmap: "BM" and the size of one of the headers that follow.
bool isBmp(Bytes bytes) {
    if (!startsWith(bytes, "BM") || bytes.size() < 18) {
        return false;
    }
    constexpr std::array<std::uint32_t, 7> headerSizes = {12, 40, 52, 56, 64, 108, 124};
    const std::uint32_t headerSize = littleEndian32(bytes, 14);
    return std::find(headerSizes.begin(), headerSizes.end(), headerSize) != headerSizes.end();
}

// ZSoft's Paintbrush: the maker 10, a known version, run-length coded (or
// not), 1, 2, 4 or 8 bits a pixel.
bool isPcx(Bytes bytes) {
    if (bytes.size() < 4 || bytes[0] != 0x0A) {
        return false;
    }
    const std::uint8_t version = bytes[1];
    const std::uint8_t encoding = bytes[2];
    const std::uint8_t bits = bytes[3];
    return (version == 0 || (version >= 2 && version <= 5)) && encoding <= 1 &&
           (bits == 1 || bits == 2 || bits == 4 || bits == 8);
}

bool isLetter(std::uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}

// The first line of the text that holds more than blanks, from its first
// character that is not a blank or a tab.
std::string_view firstLine(Bytes bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) {
        return {};
    }
    const std::size_t end = text.find_first_of("\r\n", start);
    return text.substr(start, end == std::string_view::npos ? text.size() - start : end - start);
}

// The letters, digits and "_" at the line's start.
std::string_view firstWord(std::string_view line) {
    std::size_t end = 0;
    while (end < line.size() && (isLetter(line[end]) || isDigit(line[end]))) {
        ++end;
    }
    return line.substr(0, end);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view w) { return equalsIgnoringCase(word, w); });
}

// What the text's first line says it is; empty when it may be a picture.
std::string_view textKind(std::string_view line) {
    if (line.empty()) {
        return {};
    }
    const std::uint8_t first = static_cast<std::uint8_t>(line.front());
    if (first == '{' || first == '[') {
        return "JSON";
    }
    if ((first == '#' && line.size() > 1 && isLetter(line[1])) || line.starts_with("/*") ||
        line.starts_with("//")) {
        return "a C source or header";
    }
    if (first == ';' || first == '%' || (first == '.' && line.size() > 1 && isLetter(line[1]))) {
        return "assembly source";
    }
    if (first == '<') {
        return "an HTML or XML document";
    }
    if (isDigit(first)) {
        // A BASIC line: its number, then a word ("1000 DATA 1,2").
        std::size_t at = 0;
        while (at < line.size() && isDigit(line[at])) {
            ++at;
        }
        const std::size_t wordStart = line.find_first_not_of(' ', at);
        if (wordStart != at && wordStart != std::string_view::npos && isLetter(line[wordStart]) &&
            firstWord(line.substr(wordStart)).size() >= 2) {
            return "a BASIC program";
        }
        return {};
    }
    if (!isLetter(first)) {
        return {};
    }
    const std::string_view word = firstWord(line);
    const std::string_view rest = line.substr(word.size());
    if (isOneOf(word, {"DATA", "REM", "PRINT", "DIM", "READ", "FOR", "GOTO", "SCREEN"})) {
        return "a BASIC program";
    }
    if (isOneOf(word, {"db", "dw", "dd", "dq", "section", "segment", "global", "extern", "bits",
                       "org", "align", "times"}) ||
        rest.starts_with(":") || rest.starts_with(" equ") || rest.starts_with("\tequ")) {
        return "assembly source";
    }
    if (isOneOf(word, {"static", "const", "unsigned", "signed", "char", "int", "typedef", "struct",
                       "void", "uint8_t", "enum"})) {
        return "a C source or header";
    }
    // Any other word of letters: a number never starts with two of them
    // (one may be the E of an exponent).
    return word.size() >= 2 && isLetter(word[1]) ? "text that is no picture file"
                                                 : std::string_view();
}

// Text, as far as the first bytes show: no control characters but tabs,
// line ends and the end mark 26.
bool looksLikeText(Bytes bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t c) {
        return c >= 0x20 || c == '\t' || c == '\r' || c == '\n' || c == 26;
    });
}

// An IFF file: FORM, its length, and its type.
KindOfInput iffKind(Bytes bytes) {
    const std::string_view type(reinterpret_cast<const char*>(bytes.data()) + 8, 4);
    if (type == "ILBM" || type == "PBM ") {
        return {InputKind::ilbm, "ILBM"};
    }
    std::string what = "an IFF file of type ";
    for (char c : type) {
        what += (c >= ' ' && c <= '~') ? c : '?';
    }
    what += ", which holds no single picture";
    return {InputKind::other, what};
}

}  // namespace

bool hasExtension(std::string_view name, std::string_view extension) {
    if (name.size() < extension.size()) {
        return false;
    }
    return equalsIgnoringCase(name.substr(name.size() - extension.size()), extension);
}

std::string refusalOf(std::string_view what) {
    if (what.ends_with(" image")) {
        return "it is " + std::string(what) +
               ", a format that zebo does not read (it reads PNG, BMP, GIF, PCX, ILBM, QOI and "
               "TGA images)";
    }
    return "it is " + std::string(what) + ", not a picture";
}

bool isImageKind(InputKind kind) {
    switch (kind) {
    case InputKind::png:
    case InputKind::bmp:
    case InputKind::gif:
    case InputKind::pcx:
    case InputKind::ilbm:
    case InputKind::qoi:
    case InputKind::tga:
        return true;
    case InputKind::picture:
    case InputKind::raw:
    case InputKind::json:
    case InputKind::other:
        break;
    }
    return false;
}

std::string_view imageKindName(InputKind kind) {
    switch (kind) {
    case InputKind::png:
        return "PNG";
    case InputKind::bmp:
        return "BMP";
    case InputKind::gif:
        return "GIF";
    case InputKind::pcx:
        return "PCX";
    case InputKind::ilbm:
        return "ILBM";
    case InputKind::qoi:
        return "QOI";
    case InputKind::tga:
        return "TGA";
    case InputKind::picture:
    case InputKind::raw:
    case InputKind::json:
    case InputKind::other:
        break;
    }
    return {};
}

KindOfInput kindOfInput(Bytes start, std::uint64_t size, std::string_view name) {
    const bool rawName = hasExtension(name, ".raw") || hasExtension(name, ".bin");
    // Any 400 bytes are a raw picture; only a PNG's signature is taken
    // before them, as it always was.
    if (rawName && size == rawSize && !startsWith(start, pngSignature)) {
        return {InputKind::raw, "raw"};
    }
    for (const Signature& signature : signatures) {
        if (startsWith(start, signature.bytes, signature.at) &&
            (signature.at != 8 || startsWith(start, "RIFF"))) {
            return {signature.kind, std::string(signature.what)};
        }
    }
    if (isBmp(start)) {
        return {InputKind::bmp, "BMP"};
    }
    if (isPcx(start)) {
        return {InputKind::pcx, "PCX"};
    }
    if (startsWith(start, "FORM") && start.size() >= 12) {
        return iffKind(start);
    }
    if (rawName) {
        return {InputKind::raw, "raw"};  // of the wrong size: refused by it
    }
    if (hasExtension(name, ".tga")) {
        return {InputKind::tga, "TGA"};
    }
    if (!looksLikeText(start)) {
        // Binary of a kind not known here: the editor's open judges it.
        return {InputKind::picture, {}};
    }
    const std::string_view kind = textKind(firstLine(start));
    if (kind == "JSON") {
        return {InputKind::json, "JSON"};
    }
    if (!kind.empty()) {
        return {InputKind::other, std::string(kind)};
    }
    return {InputKind::picture, {}};
}

}  // namespace picture_tools
