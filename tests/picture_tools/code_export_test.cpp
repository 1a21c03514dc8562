// Code for games: the C output compiled by the system's compiler into a
// program that prints the array back, the assembly assembled into the
// picture's bytes, and BASIC DATA lines read back as numbers.
#include "support/play_session.h"
#include "tool_run.h"
#include "vga_oracle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

using namespace testing_support;
using namespace tool_testing;

// Converts a known 20 x 20 picture with the command-line tool and checks the C, assembly and BASIC
// text it writes, by compiling or assembling that text or by comparing it with text built here.
// The tests work in scratch directories: they save a picture, run the tool on it and read the
// result back. sampleCells gives most of them their picture; 11 shares no factor with 256, so its
// 400 cells take every value from 0 to 255. numbers writes one value a line, as the compiled C
// program does, so the two texts can be compared directly.
Cells sampleCells() {
    Cells cells(400);
    for (int k = 0; k < 400; ++k) {
        cells[k] = (k * 11 + 3) % 256;
    }
    return cells;
}

std::string numbers(const Cells& cells) {
    std::string text;
    for (int value : cells) {
        text += std::to_string(value) + "\n";
    }
    return text;
}

// Runs a shell command; its exit status.
int shell(const std::string& command) {
    // Callers compare the result with 0 and nothing else: what std::system returns for a failure
    // is not a plain exit code on POSIX.
    return std::system(command.c_str());
}

bool haveCommand(const std::string& name) {
    // command -v looks a program up without running it; its output is dropped because the status
    // alone answers.
    return shell("command -v " + name + " >/dev/null 2>&1") == 0;
}

TEST(CodeExport, CHeaderCompilesIntoAProgramThatPrintsThePictureBack) {
    ScratchDir dir;
    const Cells cells = sampleCells();
    // This name needs two changes to become an identifier: the leading digit gets an underscore
    // before it and the space turns into one, so the header must say _1up_sprite.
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
    // With -Werror the build fails on a warning, so the header has to compile without one.
    ASSERT_EQ(shell("cc -std=c99 -Wall -Werror -o " + dir.file("show") + " " + dir.file("main.c")),
              0);
    // The program returns 1 or 2 when a dimension or array size is wrong, which fails here before
    // any output is compared.
    ASSERT_EQ(shell(dir.file("show") + " > " + dir.file("shown")), 0);
    Cells palette;
    for (const Colour& c : vgaPalette()) {
        // The header's palette holds the unwidened values, red, green and blue for each entry: 256
        // x 3 = 768 numbers.
        palette.insert(palette.end(), {c.red, c.green, c.blue});
    }
    EXPECT_EQ(readFile(dir.file("shown")), numbers(cells) + numbers(palette));
}

TEST(CodeExport, CSourceHoldsTheDefinesAndTheArrayUnderTheGivenName) {
    ScratchDir dir;
    const Cells cells = sampleCells();
    writeFile(dir.file("p.txt"), savedFile(cells));
    // --name wins over the name that the input file would give, which is p.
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
            // A comma and a blank inside a row, a comma and a line break between rows, and no
            // comma after the last value. The first row starts with 3, 14, 25.
            expected += column < 19 ? ", " : (row < 19 ? ",\n" : "\n");
        }
    }
    EXPECT_EQ(readFile(dir.file("hero.c")), expected + "};\n");
}

TEST(CodeExport, AssemblyAssemblesIntoThePicturesBytes) {
    ScratchDir dir;
    const Cells cells = sampleCells();
    // Values above 127 keep their low eight bits as char, so this is the byte image that both
    // assembled files must equal.
    const std::string bytes(cells.begin(), cells.end());
    writeFile(dir.file("p.txt"), savedFile(cells));
    ASSERT_EQ(runTool({"convert", dir.file("p.txt"), dir.file("p.asm")}).status, 0);
    ASSERT_EQ(runTool({"convert", dir.file("p.txt"), dir.file("p.s")}).status, 0);
    // A label, then 20 lines of 20 values.
    std::istringstream nasm(readFile(dir.file("p.asm")));
    std::string line;
    std::getline(nasm, line);
    EXPECT_EQ(line, "p:");
    for (int row = 0; row < 20; ++row) {
        ASSERT_TRUE(std::getline(nasm, line));
        std::string expected = "    db ";
        for (int column = 0; column < 20; ++column) {
            expected += (column > 0 ? ", " : "") + std::to_string(cells[row * 20 + column]);
        }
        EXPECT_EQ(line, expected);
    }
    // Nothing may follow the twentieth row.
    EXPECT_FALSE(std::getline(nasm, line));
    // nasm is run where it is installed; elsewhere the text comparison above has to do. as and
    // objcopy below are required.
    if (haveCommand("nasm")) {
        // -f bin writes a flat file without headers, and a label takes no space, so the 400 bytes
        // stand alone.
        ASSERT_EQ(shell("nasm -f bin -o " + dir.file("nasm.bin") + " " + dir.file("p.asm")), 0);
        EXPECT_EQ(readFile(dir.file("nasm.bin")), bytes);
    }
    // as makes an object file with headers and symbols; objcopy copies just the contents of .text
    // out of it, so the data has to lie in that section.
    ASSERT_EQ(shell("as -o " + dir.file("p.o") + " " + dir.file("p.s") + " && objcopy -O binary " +
                    "--only-section=.text " + dir.file("p.o") + " " + dir.file("gas.bin")),
              0);
    EXPECT_EQ(readFile(dir.file("gas.bin")), bytes);
}

// The numbers of DATA lines as a BASIC interpreter reads them: each line
// "N DATA a,b,..." or "DATA a,b,...", ended by CR LF.
struct DataLines {
    // Stays empty when the lines carry no numbers.
    std::vector<int> lineNumbers;
    Cells values;
};

DataLines readData(const std::string& text) {
    DataLines data;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF";
        // The expectation above does not leave the function. Going on would set start to npos + 2,
        // which wraps round to 1, and the text would be scanned again.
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
        // Reads up to the next blank, so a list with blanks after its commas would lose values and
        // fail the test's comparison.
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
        int first, step;
    };
    // Without options the numbers start at 1000 and go up by 10. A first of 0 stands for lines
    // without numbers.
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
        // One number for each picture row: 1000 to 1190 in the first case, 10 to 105 in the
        // second, none when first is 0.
        for (int line = 0; c.first != 0 && line < 20; ++line) {
            expected.push_back(c.first + line * c.step);
        }
        EXPECT_EQ(data.lineNumbers, expected);
    }
}

TEST(CodeExport, NamesBecomeCIdentifiers) {
    // The last extension is dropped and other dots become underscores. int is a C keyword, so it
    // gets one at the end; the accented letter is two bytes in UTF-8, and each turns into one.
    const std::pair<const char*, const char*> cases[] = {
        {"face.txt", "face"},
        {"my sprite.txt", "my_sprite"},
        {"1up.txt", "_1up"},
        {"int.txt", "int_"},
        {"a-b.c.txt", "a_b_c"},
        {"caf\xc3\xa9.txt", "caf__"},
        {"no extension", "no_extension"},
    };
    for (const auto& [file, identifier] : cases) {
        SCOPED_TRACE(file);
        ScratchDir dir;
        writeFile(dir.file(file), savedFile(Cells(400, 0)));
        ASSERT_EQ(runTool({"convert", dir.file(file), dir.file("out.asm")}).status, 0);
        // Compares the label line alone: the identifier plus two characters for the colon and the
        // line break, so 6 for face.
        EXPECT_EQ(readFile(dir.file("out.asm")).substr(0, std::string(identifier).size() + 2),
                  std::string(identifier) + ":\n");
    }
}

}  // namespace
