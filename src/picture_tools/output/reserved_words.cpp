// The word lists. NASM's instruction names are not among them: NASM takes
// a label of that name ("test:", "push:") where it is followed by a colon,
// as every label here is.
#include "picture_tools/output/reserved_words.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>

namespace picture_tools {

namespace {

// C (up to C23) and C++ (up to C++20); main, which a program has once;
// and the macros that gcc and clang define in their default (GNU) modes on
// Linux, i386 for 32-bit programs, which would turn the name into a 1.
constexpr std::string_view languageWords[] = {"_Alignas",
                                              "_Alignof",
                                              "_Atomic",
                                              "_BitInt",
                                              "_Bool",
                                              "_Complex",
                                              "_Decimal128",
                                              "_Decimal32",
                                              "_Decimal64",
                                              "_Generic",
                                              "_Imaginary",
                                              "_Noreturn",
                                              "_Static_assert",
                                              "_Thread_local",
                                              "alignas",
                                              "alignof",
                                              "and",
                                              "and_eq",
                                              "asm",
                                              "auto",
                                              "bitand",
                                              "bitor",
                                              "bool",
                                              "break",
                                              "case",
                                              "catch",
                                              "char",
                                              "char16_t",
                                              "char32_t",
                                              "char8_t",
                                              "class",
                                              "co_await",
                                              "co_return",
                                              "co_yield",
                                              "compl",
                                              "concept",
                                              "const",
                                              "const_cast",
                                              "consteval",
                                              "constexpr",
                                              "constinit",
                                              "continue",
                                              "decltype",
                                              "default",
                                              "delete",
                                              "do",
                                              "double",
                                              "dynamic_cast",
                                              "else",
                                              "enum",
                                              "explicit",
                                              "export",
                                              "extern",
                                              "false",
                                              "float",
                                              "for",
                                              "friend",
                                              "goto",
                                              "i386",
                                              "if",
                                              "inline",
                                              "int",
                                              "linux",
                                              "long",
                                              "main",
                                              "mutable",
                                              "namespace",
                                              "new",
                                              "noexcept",
                                              "not",
                                              "not_eq",
                                              "nullptr",
                                              "operator",
                                              "or",
                                              "or_eq",
                                              "private",
                                              "protected",
                                              "public",
                                              "register",
                                              "reinterpret_cast",
                                              "requires",
                                              "restrict",
                                              "return",
                                              "short",
                                              "signed",
                                              "sizeof",
                                              "static",
                                              "static_assert",
                                              "static_cast",
                                              "struct",
                                              "switch",
                                              "template",
                                              "this",
                                              "thread_local",
                                              "throw",
                                              "true",
                                              "try",
                                              "typedef",
                                              "typeid",
                                              "typename",
                                              "typeof",
                                              "typeof_unqual",
                                              "union",
                                              "unix",
                                              "unsigned",
                                              "using",
                                              "virtual",
                                              "void",
                                              "volatile",
                                              "wchar_t",
                                              "while",
                                              "xor",
                                              "xor_eq"};

// NASM's registers by name, its sizes, its directives and the prefixes and
// operators that it reads before anything else, in lower case.
constexpr std::string_view assemblerWords[] = {
    "__float8__", "a16",    "a32",     "a64",       "abs",      "absolute", "ah",     "al",
    "align",      "alignb", "at",      "ax",        "bh",       "bits",     "bl",     "bnd",
    "bp",         "bpl",    "bx",      "byte",      "ch",       "cl",       "common", "cpu",
    "cs",         "cx",     "default", "dh",        "di",       "dil",      "dl",     "ds",
    "dword",      "dx",     "eax",     "ebp",       "ebx",      "ecx",      "edi",    "edx",
    "es",         "esi",    "esp",     "extern",    "far",      "float",    "fs",     "global",
    "gs",         "incbin", "lock",    "near",      "nobnd",    "nosplit",  "o16",    "o32",
    "o64",        "osabi",  "oword",   "qword",     "rax",      "rbp",      "rbx",    "rcx",
    "rdi",        "rdx",    "rel",     "rep",       "repe",     "repne",    "repnz",  "repz",
    "required",   "rsi",    "rsp",     "sectalign", "seg",      "short",    "si",     "sil",
    "sp",         "spl",    "ss",      "static",    "strict",   "struc",    "times",  "to",
    "tword",      "wait",   "word",    "wrt",       "xacquire", "xrelease", "yword",  "zword"};

// Numbered registers: a prefix, the numbers it goes with, and whether a
// size letter (b, w, d) may follow the number.
struct RegisterFamily {
    // In lower case, because the words compared with it have already been lowered by
    // isReservedWord. A prefix with a capital would match nothing.
    std::string_view prefix;
    // Both ends belong to the range: with 8 and 15, r8 and r15 are registers, while r7 and r16
    // stay free as names.
    int first, last;
    // The letter is optional where this is true, so r8 and r8d both count. Where it is false the
    // letter stays in the number part and makes the word fail, as in xmm1b.
    bool sized;
};

// The order of the rows has no meaning, and no prefix here is the beginning of another, so a word
// can fit one row at most. Registers without a number belong in assemblerWords instead: the bare
// bnd is found there, and bnd0 to bnd3 are found through this table. A further numbered family
// needs only a row here.
constexpr RegisterFamily registerFamilies[] = {
    {"r", 8, 15, true},   {"xmm", 0, 31, false}, {"ymm", 0, 31, false}, {"zmm", 0, 31, false},
    {"cr", 0, 15, false}, {"dr", 0, 15, false},  {"tr", 0, 7, false},   {"st", 0, 7, false},
    {"mm", 0, 7, false},  {"k", 0, 7, false},    {"tmm", 0, 7, false},  {"bnd", 0, 3, false},
};

// Expects a word in lower case. It cuts the family's prefix off the front and, where allowed, a
// size letter off the back, and what is left must be a number in the family's range. For r10d the
// prefix r leaves 10d, the d is dropped, and 10 lies within 8 to 15, so it is a register. For
// report the rest is eport, which is no number, so the name stays usable.
bool isNumberedRegister(std::string_view word) {
    for (const RegisterFamily& family : registerFamilies) {
        if (!word.starts_with(family.prefix)) {
            continue;
        }
        // A view into the same characters, not a copy. It is empty when the word is the prefix
        // alone, such as k.
        std::string_view rest = word.substr(family.prefix.size());
        // The test for an empty rest must come first, since back() on an empty view is undefined.
        if (family.sized && !rest.empty() &&
            (rest.back() == 'b' || rest.back() == 'w' || rest.back() == 'd')) {
            // One letter at most is taken off: r8bw becomes 8b and fails at the number check
            // below. The rest can become empty here, as for rd, which is why emptiness is tested
            // after this step and not before it.
            rest.remove_suffix(1);
        }
        // Digits only, and no leading zero: "xmm01" is no register.
        if (rest.empty() || (rest.size() > 1 && rest.front() == '0')) {
            continue;
        }
        // A start value outside every family's range; from_chars leaves it untouched when it finds
        // no number or one too large for an int.
        int number = -1;
        // from_chars takes the two ends of the text, which suits a view that has no closing zero,
        // and it reports failure in status instead of throwing, so a name with a very long number
        // is simply not a register.
        const auto [end, status] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
        // Comparing end with the end of the text refuses trailing characters: for r8x the parse
        // succeeds with 8 but stops at the x. The range is looked at last, when number is known to
        // hold a parsed value; r16 gets that far and is refused there.
        if (status == std::errc() && end == rest.data() + rest.size() && number >= family.first &&
            number <= family.last) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Looks the word up twice: as written among the language words, then lowered among NASM's words
// and numbered registers. So Class is free while class is not, but Static is reserved, because
// static is also one of NASM's words. Only whole words count: main2 and eax2 are free. An empty
// identifier matches nothing and gives false.
bool isReservedWord(std::string_view identifier) {
    // A plain search from front to back, so the list need not stay sorted when a word is added. It
    // has to come before the lowering, or names such as Class would be refused as well.
    if (std::find(std::begin(languageWords), std::end(languageWords), identifier) !=
        std::end(languageWords)) {
        return true;
    }
    // A copy, because the caller's characters are seen through a read-only view.
    std::string lower(identifier);
    // Only A to Z are changed, by hand, so the result does not depend on the locale, and digits,
    // underscores and bytes above 127 pass through as they are.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
    // The numbered registers are tried only when the list has no match. Both checks rely on the
    // lowered copy: XMM3 becomes xmm3, misses the list and is then found as number 3 of the xmm
    // family.
    return std::find(std::begin(assemblerWords), std::end(assemblerWords), lower) !=
               std::end(assemblerWords) ||
           isNumberedRegister(lower);
}

}  // namespace picture_tools
