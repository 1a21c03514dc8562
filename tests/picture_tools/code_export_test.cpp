// Code for games: the C output compiled by the system's compiler into a
// program that prints the array back, the assembly assembled into the
// picture's bytes, and BASIC DATA lines read back as numbers.
#include "support/play_session.h"
#include "tool_run.h"
#include "vga_oracle.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

using namespace testing_support;
using namespace tool_testing;

// Since 11 is odd, the first 256 cells take each value from 0 to 255 once, and neighbours differ:
// cell 0 is 3, cell 1 is 14, cell 23 is 256 % 256 = 0. An export that shifts, swaps or narrows
// values therefore cannot match by chance.
Cells sampleCells() {
    Cells cells(400);
    for (int k = 0; k < 400; ++k) {
        cells[k] = (k * 11 + 3) % 256;
    }
    return cells;
}

// One decimal a line, exactly what printf("%d\n") gives in the generated C programs, so that their
// whole output can be compared as one string, picture first and palette after it.
std::string numbers(const Cells& cells) {
    std::string text;
    for (int value : cells) {
        text += std::to_string(value) + "\n";
    }
    return text;
}

// Runs a shell command; its exit status.
int shell(const std::string& command) {
    // Callers compare the result with 0 only; on POSIX systems other values are encoded, an exit
    // status of 1 arriving as 256. The command goes through a shell unquoted, so the paths put
    // into it must hold no blanks.
    return std::system(command.c_str());
}

bool haveCommand(const std::string& name) {
    // The shell's own lookup answers by its exit status; what it prints is thrown away to keep the
    // test's output clear.
    return shell("command -v " + name + " >/dev/null 2>&1") == 0;
}

TEST(CodeExport, CHeaderCompilesIntoAProgramThatPrintsThePictureBack) {
    ScratchDir dir;
    const Cells cells = sampleCells();
    // The name starts with a digit and holds a blank, and must come out as _1up_sprite. Only
    // runTool receives this path, as one argument; the shell commands below use names without
    // blanks.
    writeFile(dir.file("1up sprite.txt"), savedFile(cells));
    ASSERT_EQ(
        runTool({"convert", "--palette", dir.file("1up sprite.txt"), dir.file("sprite.h")}).status,
        0);
    // Included twice: a header is guarded. The name comes from the file's.
    writeFile(dir.file("main.c"),
              "#include <stdio.h>\n#include \"sprite.h\"\n#include \"sprite.h\"\n"
              "int main(void) {\n"
              "    int i;\n"
              "    if (_1up_sprite_WIDTH != 20 || _1up_sprite_HEIGHT != 20) return 1;\n"
              "    if (sizeof _1up_sprite != 400 || sizeof _1up_sprite_palette != 768) return 2;\n"
              "    for (i = 0; i < 400; ++i) printf(\"%d\\n\", _1up_sprite[i]);\n"
              "    for (i = 0; i < 768; ++i) printf(\"%d\\n\", _1up_sprite_palette[i]);\n"
              "    return 0;\n}\n");
    ASSERT_EQ(shell("cc -std=c99 -Wall -Werror -o " + dir.file("show") + " " + dir.file("main.c")),
              0);
    // The program exits with 1 or 2 when a dimension or an array's size is wrong, so such a
    // mistake stops the test here, before the values are compared.
    ASSERT_EQ(shell(dir.file("show") + " > " + dir.file("shown")), 0);
    // The palette is flattened as red, green, blue for each entry: 256 entries give the 768
    // numbers that the program prints after the 400 cells.
    Cells palette;
    for (const Colour& c : vgaPalette()) {
        palette.insert(palette.end(), {c.red, c.green, c.blue});
    }
    EXPECT_EQ(readFile(dir.file("shown")), numbers(cells) + numbers(palette));
}

TEST(CodeExport, CSourceHoldsTheDefinesAndTheArrayUnderTheGivenName) {
    ScratchDir dir;
    const Cells cells = sampleCells();
    writeFile(dir.file("p.txt"), savedFile(cells));
    // The input is p.txt, so hero can come only from --name. Without --palette the file has to end
    // with the picture's array, as the comparison below covers the whole text.
    const ToolResult result =
        runTool({"convert", "--to", "c", "--name", "hero", dir.file("p.txt"), dir.file("hero.c")});
    ASSERT_EQ(result.status, 0) << result.err;
    std::string expected =
        "#define hero_WIDTH 20\n#define hero_HEIGHT 20\n\n"
        "static const unsigned char hero[400] = {\n";
    for (int row = 0; row < 20; ++row) {
        expected += "    ";
        for (int column = 0; column < 20; ++column) {
            expected += std::to_string(cells[row * 20 + column]);
            // Three separators: a comma and a blank inside a row, a comma and a line end after
            // rows 0 to 18, and a bare line end after the very last value (row 19, column 19),
            // which takes no comma.
            expected += column < 19 ? ", " : (row < 19 ? ",\n" : "\n");
        }
    }
    EXPECT_EQ(readFile(dir.file("hero.c")), expected + "};\n");
}

Cells vgaValues() {
    Cells palette;
    for (const Colour& c : vgaPalette()) {
        palette.insert(palette.end(), {c.red, c.green, c.blue});
    }
    return palette;
}

// A C program that prints the picture and the palette of the assembly,
// found by their symbols; and, for NASM, the area from the size constants
// of the included file.
std::string linkingProgram(const std::string& name, bool withArea) {
    // The arrays are only declared here, so the link fails unless the assembled object exports
    // both symbols. The area is declared and tested only when withArea is set, because no other
    // object defines it.
    return "#include <stdio.h>\n"
           "extern const unsigned char " +
           name +
           "[400];\n"
           "extern const unsigned char " +
           name + "_palette[768];\n" + (withArea ? "extern const int area;\n" : "") +
           "int main(void) {\n"
           "    int i;\n" +
           (withArea ? "    if (area != 400) return 1;\n" : "") +
           "    for (i = 0; i < 400; ++i) printf(\"%d\\n\", " + name +
           "[i]);\n"
           "    for (i = 0; i < 768; ++i) printf(\"%d\\n\", " +
           name +
           "_palette[i]);\n"
           "    return 0;\n}\n";
}

TEST(CodeExport, AssemblyLinksIntoACProgramThatPrintsThePictureAndThePalette) {
    struct Case {
        std::string output;
        std::string assembler;  // the command, to which -o OBJECT SOURCE is added
        bool included;          // %included in a program's own source, which uses its sizes
    };
    // The .inc case takes the way of a file included in another source, the other two are
    // assembled as they are; all three then go through the same link, run and symbol checks.
    const Case cases[] = {
        {"sprite.asm", "nasm -f elf64", false},
        {"sprite.inc", "nasm -f elf64", true},
        {"sprite.s", "as", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        ScratchDir dir;
        const Cells cells = sampleCells();
        writeFile(dir.file("sprite.txt"), savedFile(cells));
        const ToolResult result =
            runTool({"convert", "--palette", dir.file("sprite.txt"), dir.file(c.output)});
        ASSERT_EQ(result.status, 0) << result.err;
        std::string source = dir.file(c.output);
        if (c.included) {
            source = dir.file("main.asm");
            // The area is worked out by NASM from the two constants, 20 * 20 = 400, and stored
            // with dd as 4 bytes, the size of the int that the C program reads. It assembles only
            // if the included file defines both names.
            writeFile(source, "%include \"" + dir.file(c.output) +
                                  "\"\nglobal area\nsection .rodata\narea: dd "
                                  "sprite_WIDTH * sprite_HEIGHT\n");
        }
        const std::string objects = dir.file("sprite.o");
        ASSERT_EQ(shell(c.assembler + " -o " + objects + " " + source), 0);
        writeFile(dir.file("main.c"), linkingProgram("sprite", c.included));
        // Warnings fatal: an object without the stack note makes the linker
        // warn that the program gets an executable stack.
        ASSERT_EQ(shell("gcc -std=c99 -Wall -Werror -Wl,--fatal-warnings -o " + dir.file("show") +
                        " " + dir.file("main.c") + " " + objects),
                  0);
        ASSERT_EQ(shell(dir.file("show") + " > " + dir.file("shown")), 0);
        EXPECT_EQ(readFile(dir.file("shown")), numbers(cells) + numbers(vgaValues()));
        // The symbols are in read-only data; the GNU assembler's are sized.
        ASSERT_EQ(shell("nm -S " + objects + " > " + dir.file("symbols")), 0);
        // nm marks a global symbol in read-only data with R, and -S puts the size in hexadecimal
        // before it: 190 is 400 and 300 is 768. For NASM's objects only the letter and the name
        // are asked for. The line end in the pattern keeps sprite from being found in
        // sprite_palette.
        const std::string symbols = readFile(dir.file("symbols"));
        const bool sized = c.assembler == "as";
        EXPECT_NE(symbols.find(sized ? "0000000000000190 R sprite\n" : " R sprite\n"),
                  std::string::npos)
            << symbols;
        EXPECT_NE(
            symbols.find(sized ? "0000000000000300 R sprite_palette\n" : " R sprite_palette\n"),
            std::string::npos)
            << symbols;
    }
}

TEST(CodeExport, AssemblyHoldsTheLabelAndTwentyLinesOfValues) {
    ScratchDir dir;
    const Cells cells = sampleCells();
    writeFile(dir.file("p.txt"), savedFile(cells));
    // The first pair spells out its type so that the list's element type can be deduced; the
    // second, in bare braces, is converted to it.
    for (const auto& [output, directive] :
         {std::pair<std::string, std::string>{"p.asm", "db"}, {"p.s", ".byte"}}) {
        SCOPED_TRACE(output);
        ASSERT_EQ(runTool({"convert", dir.file("p.txt"), dir.file(output)}).status, 0);
        const std::string text = readFile(dir.file(output));
        // The line end before the label makes it match only at the start of a line. The label and
        // the 20 rows must follow each other without a gap, while directives may stand before and
        // after them.
        std::string rows = "\np:\n";
        for (int row = 0; row < 20; ++row) {
            rows += "    " + directive + " ";
            for (int column = 0; column < 20; ++column) {
                rows += (column > 0 ? ", " : "") + std::to_string(cells[row * 20 + column]);
            }
            rows += "\n";
        }
        EXPECT_NE(text.find(rows), std::string::npos) << text;
    }
    EXPECT_NE(readFile(dir.file("p.asm")).find("global p\n"), std::string::npos);
    EXPECT_NE(readFile(dir.file("p.asm")).find("p_WIDTH equ 20\np_HEIGHT equ 20\n"),
              std::string::npos);
    const std::string gas = readFile(dir.file("p.s"));
    EXPECT_NE(gas.find(".section .rodata\n"), std::string::npos);
    EXPECT_NE(gas.find(".global p\n"), std::string::npos);
    EXPECT_NE(gas.find(".size p, 400\n"), std::string::npos);
}

// The names made from a picture's name: NAME_WIDTH and the rest, joined by
// the name's own trailing _ when it has one (main_WIDTH).
std::string joined(const std::string& name, const std::string& suffix) {
    // A name ending in _ gets no second one: main_ and WIDTH give main_WIDTH, where main__WIDTH
    // would hold the reserved double _. The name must not be empty, since back() is called on it.
    return name + (name.back() == '_' ? "" : "_") + suffix;
}

// Reserved in C and C++ wherever it stands, macros too: a double _
// anywhere, or _ and a capital letter first.
bool reservedEverywhere(const std::string& name) {
    // The cast is needed because isupper is undefined for a negative char. By this rule _Sprite
    // and a__b are reserved, while _1up and _cplusplus are not.
    return name.find("__") != std::string::npos ||
           (name.size() > 1 && name[0] == '_' && std::isupper(static_cast<unsigned char>(name[1])));
}

// Pictures named as words that C, C++ or NASM keep for themselves, or as
// their macros: each name gets a trailing _ (or loses what makes it
// reserved), none of the names made from it is reserved, and the code made
// of them compiles with every compiler, in the strict and in the default
// (GNU) modes, and assembles.
TEST(CodeExport, ReservedNamesCompileAssembleAndLink) {
    // Each pair is the file's name without .txt and the identifier expected from it. All the
    // identifiers meet in one program below, so a new row needs one that no other row gives, and a
    // file name that the shell takes unquoted. The rows test and xmm32 must stay unchanged, which
    // shows that _ is not simply added to everything.
    const std::pair<std::string, std::string> names[] = {
        {"main", "main_"},
        {"class", "class_"},
        {"asm", "asm_"},
        {"new", "new_"},
        {"eax", "eax_"},
        {"byte", "byte_"},
        {"times", "times_"},
        {"align", "align_"},
        {"Times", "Times_"},
        {"xmm15", "xmm15_"},
        {"r8d", "r8d_"},
        {"test", "test"},
        {"xmm32", "xmm32"},
        {"__FILE__", "FILE_"},
        {"__SECT__", "SECT_"},
        {"__LINE__", "LINE_"},
        {"hero_", "hero_"},
        {"linux", "linux_"},
        {"unix", "unix_"},
        {"_Sprite", "Sprite"},
        {"a__b", "a_b"},
        {"_Bool", "Bool"},
        {"__cplusplus", "_cplusplus"},
    };
    ScratchDir dir;
    // These strings grow with each name in the loop and become the combined programs and the link
    // command after it. The sum starts with 0 so that every term can begin with a plus sign.
    std::string includes = "#include <stdio.h>\n";
    std::string externs = "#include <stdio.h>\n";
    std::string sum = "0";
    std::string assembled;
    std::string gasObjects;
    int k = 0;
    for (const auto& [file, identifier] : names) {
        SCOPED_TRACE(file);
        Cells cells(400, 0);
        // Each picture carries its own number, from 1 up, in its first cell, so the printed sum
        // tells whether every name led to its own array.
        cells[0] = ++k;
        const std::string base = dir.file(file);
        writeFile(base + ".txt", savedFile(cells));
        for (const char* extension : {".h", ".asm", ".s"}) {
            const ToolResult result =
                runTool({"convert", "--palette", base + ".txt", base + extension});
            ASSERT_EQ(result.status, 0) << result.err;
        }
        const std::string header = readFile(base + ".h");
        EXPECT_NE(header.find("static const unsigned char " + identifier + "[400]"),
                  std::string::npos);
        EXPECT_NE(header.find("#ifndef " + joined(identifier, "H") + "\n"), std::string::npos);
        EXPECT_NE(header.find("#define " + joined(identifier, "WIDTH") + " 20\n#define " +
                              joined(identifier, "HEIGHT") + " 20\n"),
                  std::string::npos);
        EXPECT_NE(header.find("unsigned char " + joined(identifier, "palette") + "[768]"),
                  std::string::npos);
        const std::string nasm = readFile(base + ".asm");
        // Found at position 0: the assembly has to open with these lines, whereas the header's
        // parts may stand anywhere in it.
        EXPECT_EQ(nasm.find("global " + identifier + "\nglobal " + joined(identifier, "palette") +
                            "\n" + joined(identifier, "WIDTH") + " equ 20\n"),
                  0u);
        EXPECT_NE(readFile(base + ".s").find(".set " + joined(identifier, "HEIGHT") + ", 20\n"),
                  std::string::npos);
        // The empty suffix stands for the bare identifier, and H for the header's guard.
        for (const char* suffix : {"", "WIDTH", "HEIGHT", "palette", "H"}) {
            const std::string made = *suffix ? joined(identifier, suffix) : identifier;
            EXPECT_FALSE(reservedEverywhere(made)) << made;
        }
        ASSERT_EQ(shell("nasm -f elf64 -o " + base + ".nasm.o " + base + ".asm"), 0) << file;
        ASSERT_EQ(shell("as -o " + base + ".gas.o " + base + ".s"), 0) << file;
        includes += "#include \"" + base + ".h\"\n";
        externs += "extern const unsigned char " + identifier + "[400];\n";
        // The width times 0 makes the compiler expand the macro without changing the sum. The
        // palette's first component is added as it is, so it must be 0 for the total to come out.
        sum += " + " + identifier + "[0] + " + joined(identifier, "WIDTH") + " * 0 + " +
               joined(identifier, "palette") + "[0]";
        assembled += " + " + identifier + "[0]";
        gasObjects += " " + base + ".gas.o";
    }
    // Every header in one program, in C and in C++.
    writeFile(dir.file("headers.c"),
              includes + "int main(void) { printf(\"%d\\n\", " + sum + "); return 0; }\n");
    // The sum of 1 to k: the 23 names give 23 * 24 / 2 = 276.
    const int expected = k * (k + 1) / 2;
    // The language is forced with -x because the same headers.c is compiled as C and as C++. The
    // commands without -std matter for names such as linux and unix, which are predefined macros
    // in the GNU modes but not in the strict ones.
    for (const std::string compiler :
         {"gcc -std=c11 -pedantic -x c", "clang -std=c11 -pedantic -x c", "g++ -std=c++20 -x c++",
          "clang++ -std=c++20 -x c++", "gcc -x c", "g++ -x c++", "clang -x c"}) {
        SCOPED_TRACE(compiler);
        // The text before the first blank is the compiler's command; one that is not installed is
        // passed over and does not fail the test.
        if (!haveCommand(compiler.substr(0, compiler.find(' ')))) {
            continue;
        }
        ASSERT_EQ(shell(compiler + " -Wall -Werror -o " + dir.file("headers") + " " +
                        dir.file("headers.c")),
                  0);
        ASSERT_EQ(shell(dir.file("headers") + " > " + dir.file("sum")), 0);
        EXPECT_EQ(readFile(dir.file("sum")), std::to_string(expected) + "\n");
    }
    // Every object of each assembler linked into one program.
    writeFile(dir.file("objects.c"),
              externs + "int main(void) { printf(\"%d\\n\", 0" + assembled + "); return 0; }\n");
    std::string nasmObjects;
    for (const auto& name : names) {
        nasmObjects += " " + dir.file(name.first) + ".nasm.o";
    }
    // The two sets are linked separately because both define the same symbols, which would clash
    // in one program.
    for (const std::string& objects : {nasmObjects, gasObjects}) {
        ASSERT_EQ(shell("gcc -Wall -Werror -Wl,--fatal-warnings -o " + dir.file("objects") + " " +
                        dir.file("objects.c") + objects),
                  0);
        ASSERT_EQ(shell(dir.file("objects") + " > " + dir.file("sum")), 0);
        EXPECT_EQ(readFile(dir.file("sum")), std::to_string(expected) + "\n");
    }
}

// The numbers of DATA lines as a BASIC interpreter reads them: each line
// "N DATA a,b,..." or "DATA a,b,...", ended by CR LF.
struct DataLines {
    // Holds an entry only for a line that starts with a number, so it stays empty for DATA lines
    // without numbers.
    std::vector<int> lineNumbers;
    Cells values;
};

// The line "1000 DATA 3,14,25" adds 1000 to the line numbers and 3, 14 and 25 to the values. Text
// that is not a number where one is due makes std::stoi throw.
DataLines readData(const std::string& text) {
    DataLines data;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF";
        // EXPECT_NE does not stop the function, and npos + 2 would wrap round to 1, so without
        // this break the loop would start over near the beginning of the text.
        if (end == std::string::npos) {
            break;
        }
        std::istringstream line(text.substr(start, end - start));
        std::string word;
        line >> word;
        if (word != "DATA") {
            data.lineNumbers.push_back(std::stoi(word));
            line >> word;
        }
        EXPECT_EQ(word, "DATA");
        std::string list;
        // Reads up to the next blank only, so the values must stand together: of "3, 14" just the
        // 3 would be taken, and the comparison with the picture would fail.
        line >> list;
        std::istringstream items(list);
        for (std::string item; std::getline(items, item, ',');) {
            data.values.push_back(std::stoi(item));
        }
        start = end + 2;
    }
    return data;
}

TEST(CodeExport, BasicDataLinesReadBackAsThePicture) {
    struct Case {
        std::vector<std::string> options;
        // A first of 0 means that the lines are expected to carry no numbers at all.
        int first, step;
    };
    const Case cases[] = {
        {{}, 1000, 10}, {{"--line", "10", "--step", "5"}, 10, 5}, {{"--line", "0"}, 0, 0}};
    for (const Case& c : cases) {
        ScratchDir dir;
        const Cells cells = sampleCells();
        writeFile(dir.file("p.txt"), savedFile(cells));
        std::vector<std::string> arguments = {"convert"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {dir.file("p.txt"), dir.file("p.bas")});
        ASSERT_EQ(runTool(arguments).status, 0);
        const DataLines data = readData(readFile(dir.file("p.bas")));
        EXPECT_EQ(data.values, cells);
        std::vector<int> expected;
        // One DATA line is expected for each row of the picture: 1000 to 1190 by default, 10 to
        // 105 with step 5. With first 0 the loop does not run and the expected list stays empty.
        for (int line = 0; c.first != 0 && line < 20; ++line) {
            expected.push_back(c.first + line * c.step);
        }
        EXPECT_EQ(data.lineNumbers, expected);
    }
}

TEST(CodeExport, NamesBecomeCIdentifiers) {
    // Only the last extension is dropped, so a-b.c.txt gives a_b_c. A run of unusable characters
    // becomes a single _, as the two bytes after caf show, and a name with nothing usable in it
    // becomes picture.
    const std::pair<const char*, const char*> cases[] = {
        {"face.txt", "face"},
        {"my sprite.txt", "my_sprite"},
        {"1up.txt", "_1up"},
        {"int.txt", "int_"},
        {"a-b.c.txt", "a_b_c"},
        {"caf\xc3\xa9.txt", "caf_"},
        {"no extension", "no_extension"},
        {"a  b.txt", "a_b"},
        {"-.txt", "picture"},
        {"_1up.txt", "_1up"},
        {"__init.txt", "_init"},
        {"_EAX.txt", "EAX_"},
        {"sprite_.txt", "sprite_"},
    };
    for (const auto& [file, identifier] : cases) {
        SCOPED_TRACE(file);
        // A directory for each case, so that an out.asm from the case before cannot satisfy the
        // search. The output's name is the same throughout, which leaves the input's name as the
        // only source of the label.
        ScratchDir dir;
        writeFile(dir.file(file), savedFile(Cells(400, 0)));
        ASSERT_EQ(runTool({"convert", dir.file(file), dir.file("out.asm")}).status, 0);
        EXPECT_NE(readFile(dir.file("out.asm")).find("\n" + std::string(identifier) + ":\n"),
                  std::string::npos);
    }
}

}  // namespace
