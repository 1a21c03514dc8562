// What an input is: files of a kind that is no picture are refused by what
// they are, raw pictures by their size, our own JSON reads back, a bare
// line feed ends a line only with --lf, and slice --data takes the names
// and places of a sheet's data.
#include "png_fixture.h"
#include "support/play_session.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace testing_support;
using namespace tool_testing;

// Runs the tool on small files in a scratch folder and compares its exit status, its messages and
// the files it leaves. Test pictures come from a formula over the cell's place and a number, so a
// test makes the expected content again instead of keeping it; savedFile gives such cells as
// picture file text, jsonOf as JSON. Refusals are tables of cases, each with its exact message.
// Where one run reads what another wrote, the first is checked with ASSERT, so a test stops there
// instead of judging files that were not made.
Cells picture(int n) {
    Cells cells(400);
    for (int k = 0; k < 400; ++k) {
        cells[static_cast<std::size_t>(k)] = (k * 3 + n * 40) % 248;
    }
    return cells;
}

// The comma goes before each number but the first. Width and height stay 20 whatever the cells
// are, and no value is checked, so a test can write a colour out of range on purpose.
std::string jsonOf(const Cells& cells) {
    std::string json = "{\"width\":20,\"height\":20,\"pixels\":[";
    for (std::size_t k = 0; k < cells.size(); ++k) {
        json += (k ? "," : "") + std::to_string(cells[k]);
    }
    return json + "]}";
}

TEST(InputKinds, FilesThatAreNoPictureAreRefusedByWhatTheyAre) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string why;
    };
    // A known image format that is not read gets the longer ending with the formats that are. The
    // JSON and raw cases use neither ending, as they have messages of their own.
    const std::string notPicture = ", not a picture";
    const std::string otherImage =
        ", a format that zebo does not read (it reads PNG, BMP, GIF, PCX, ILBM, QOI and TGA "
        "images)";
    // Byte strings that hold zeros need their length, since a plain literal would end at the first
    // zero: the JPEG start is 4 + 1 + 1 + 4 = 10 bytes. The IFF literal is split after \x04
    // because a hex escape takes in each hex digit that follows, and the A of ANIM is one. The raw
    // cases lie on both sides of 400 bytes.
    const Case cases[] = {
        {"face.h", "#define FACE_WIDTH 20\n#define FACE_HEIGHT 20\n",
         "it is a C source or header" + notPicture},
        {"face.c", "/* made by hand */\nstatic const unsigned char face[400] = {0};\n",
         "it is a C source or header" + notPicture},
        {"face2.c", "static const unsigned char face[400] = {0};\n",
         "it is a C source or header" + notPicture},
        {"face.asm", "global face\nface:\n    db 0, 0\n", "it is assembly source" + notPicture},
        {"face.inc", "face:\n    db 0, 0\n", "it is assembly source" + notPicture},
        {"face.s", "    .section .rodata\nface:\n", "it is assembly source" + notPicture},
        {"face.bas", "1000 DATA 0,0,0\r\n1010 DATA 0\r\n", "it is a BASIC program" + notPicture},
        {"notes.txt", "Hello, this is a note\n", "it is text that is no picture file" + notPicture},
        {"photo.jpg", std::string("\xff\xd8\xff\xe0\0\x10JFIF", 10),
         "it is a JPEG image" + otherImage},
        {"scan.tif", std::string("II*\0\x08\0\0\0", 8), "it is a TIFF image" + otherImage},
        {"page.pdf", "%PDF-1.4\n", "it is a PDF document" + notPicture},
        {"anim.iff",
         std::string("FORM\0\0\0\x04"
                     "ANIM",
                     12),
         "it is an IFF file of type ANIM, which holds no single picture" + notPicture},
        {"other.json", "{\"frames\": []}",
         "it is JSON, but not a picture as zebo writes one "
         "({\"width\":20,\"height\":20,\"pixels\":[400 numbers]})"},
        {"broken.json", "{\"width\":20,",
         "it is no valid JSON (line 1: a member's name is missing)"},
        {"small.json", "{\"width\":16,\"height\":16,\"pixels\":[]}",
         "it is a JSON picture whose width and height are not both 20"},
        {"short.json", "{\"width\":20,\"height\":20,\"pixels\":[1,2,3]}",
         "it is a JSON picture of 3 pixels; a picture has 400"},
        {"short.raw", std::string(399, '\x05'),
         "it is 399 bytes; a raw picture is 400 bytes, one "
         "colour a cell"},
        {"palette.bin", std::string(768, '\x01'),
         "it is 768 bytes; a raw picture is 400 bytes, one colour a cell"},
        {"empty.raw", "", "it is 0 bytes; a raw picture is 400 bytes, one colour a cell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        writeFile(dir.file(c.name), c.bytes);
        const ToolResult result = runTool({"convert", dir.file(c.name), dir.file("out.png")});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "zebo: " + dir.file(c.name) + ": " + c.why + "\n");
        // A refusal must come before the output is opened, so not even an empty file may be left.
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.png")));
    }
}

TEST(InputKinds, PicturesInEveryOtherSpellingStillOpenAsTheEditorOpensThem) {
    // Numbers laid out as the editor reads them, and bytes that merely look
    // like a signature's start, are picture files as before.
    struct Case {
        const char* name;
        std::string bytes;
    };
    Cells cells(400, 7);
    std::string oneLine;
    // Each item is 4 characters long, so substr(4) below cuts off exactly the first one; "E7,"
    // takes its place and the count stays at 400.
    for (int k = 0; k < 400; ++k) {
        oneLine += " 7 ,";
    }
    const Case cases[] = {
        {"saved.txt", savedFile(cells)},
        {"one-line.pic", oneLine},
        {"E-first.txt", "E7," + oneLine.substr(4)},  // "E7" reads as 0: no word
        {"raw-named.raw", std::string(400, '\x07')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        writeFile(dir.file(c.name), c.bytes);
        const ToolResult result = runTool({"convert", dir.file(c.name), dir.file("out.raw")});
        EXPECT_EQ(result.status, 0) << result.err;
        // Only the size is compared, one byte a cell, because E-first.txt starts with another
        // colour than the rest.
        EXPECT_EQ(readFile(dir.file("out.raw")).size(), 400u);
    }
}

TEST(InputKinds, OurOwnJsonReadsBack) {
    ScratchDir dir;
    writeFile(dir.file("face.txt"), savedFile(picture(3)));
    ASSERT_EQ(runTool({"convert", dir.file("face.txt"), dir.file("face.json")}).status, 0);
    ASSERT_EQ(runTool({"convert", dir.file("face.json"), dir.file("back.txt")}).status, 0);
    EXPECT_EQ(readFile(dir.file("back.txt")), savedFile(picture(3)));
    // The same picture written by hand: blanks, lines, other key orders.
    std::string json = jsonOf(picture(5));
    // The part from the bracket on still ends in the object's brace. That brace is dropped so that
    // height and width can follow the pixels, and a new one closes the object. 2.0e1 is 20, spelt
    // with a fraction and an exponent.
    json = "{\n  \"pixels\": " + json.substr(json.find('['));
    json.pop_back();
    json += ",\n  \"height\": 20, \"width\": 2.0e1\n}\n";
    writeFile(dir.file("hand.json"), json);
    const ToolResult result = runTool({"convert", dir.file("hand.json"), dir.file("hand.txt")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readFile(dir.file("hand.txt")), savedFile(picture(5)));
    // A pixel that is no colour is named.
    Cells bad = picture(1);
    // Index 41 is pixel 42 counted from 1: 41 / 20 = 2 full rows lie before it, so it is in row 3,
    // and 41 % 20 = 1 puts it in column 2. 256 is the first value past the range.
    bad[41] = 256;
    writeFile(dir.file("bad.json"), jsonOf(bad));
    const ToolResult refused = runTool({"convert", dir.file("bad.json"), dir.file("bad.txt")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "zebo: " + dir.file("bad.json") +
                               ": pixel 42 (row 3, column 2) of the JSON picture is no colour "
                               "from 0 to 255\n");
}

// A picture file made on Unix: each line ends in a line feed alone. The
// editor reads it shifted (a line feed after a blank is an item of its
// own); --lf reads it as the file with carriage returns.
TEST(InputKinds, LfReadsABareLineFeedAsALineEnd) {
    ScratchDir dir;
    std::string unix = savedFile(picture(2));
    // The condition sets the position before the body uses it; each round takes out one carriage
    // return until none is found.
    for (std::size_t at; (at = unix.find('\r')) != std::string::npos;) {
        unix.erase(at, 1);
    }
    writeFile(dir.file("unix.txt"), unix);
    const ToolResult read = runTool({"convert", "--lf", dir.file("unix.txt"), dir.file("lf.txt")});
    ASSERT_EQ(read.status, 0) << read.err;
    // With --lf the line feeds are what the user said they are, so the warning looked for further
    // down must not appear.
    EXPECT_EQ(read.err, "");
    EXPECT_EQ(readFile(dir.file("lf.txt")), savedFile(picture(2)));
    // Without it, as the editor: shifted, and said so.
    const ToolResult shifted = runTool({"convert", dir.file("unix.txt"), dir.file("shifted.txt")});
    EXPECT_NE(readFile(dir.file("shifted.txt")), savedFile(picture(2)));
    EXPECT_NE(shifted.err.find("bare line feed"), std::string::npos) << shifted.err;
    // check --lf judges it as convert --lf reads it.
    const ToolResult check = runTool({"check", "--lf", "--strict", dir.file("unix.txt")});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, dir.file("unix.txt") + ": ok\n");
    // The same file fails without --lf, which shows that the ok above is owed to that option and
    // not to a lenient check.
    const ToolResult strict = runTool({"check", "--strict", dir.file("unix.txt")});
    EXPECT_EQ(strict.status, 1);
}

TEST(SliceData, NamesAndPlacesComeFromTheSheetsData) {
    ScratchDir dir;
    // Three pictures in two columns leave one place of the second row free. At scale 2 a picture
    // covers 40 x 40 pixels, which the slice has to bring back to 20 x 20 cells.
    std::vector<std::string> arguments = {
        "sheet",  "--columns",           "2",  "--scale",           "2",
        "--data", dir.file("walk.json"), "-o", dir.file("walk.png")};
    // The length of the name picks the picture: 5 for stand, 4 for step and for jump. The loop
    // after the slice works it out in the same way, so the two must change together.
    for (const char* name : {"stand", "step", "jump"}) {
        std::filesystem::create_directories(dir.file("art"));
        writeFile(dir.file(std::string("art/") + name + ".txt"),
                  savedFile(picture(static_cast<int>(std::string(name).size()))));
        arguments.push_back(dir.file(std::string("art/") + name + ".txt"));
    }
    ASSERT_EQ(runTool(arguments).status, 0);
    // Neither columns nor scale is given here; the places must come from the data file that the
    // sheet run wrote.
    const ToolResult result = runTool(
        {"slice", "--data", dir.file("walk.json"), "-o", dir.file("cut"), dir.file("walk.png")});
    ASSERT_EQ(result.status, 0) << result.err;
    // Three pictures, named as the data names them; the empty fourth place
    // of the sheet's second row is no picture.
    EXPECT_EQ(filesIn(dir.path() / "cut").size(), 3u);
    for (const char* name : {"stand", "step", "jump"}) {
        EXPECT_EQ(readFile(dir.file(std::string("cut/") + name + ".txt")),
                  savedFile(picture(static_cast<int>(std::string(name).size()))));
    }
}

TEST(SliceData, DataThatWouldMisplaceAPictureIsRefused) {
    ScratchDir dir;
    writeFile(dir.file("one.txt"), savedFile(picture(1)));
    ASSERT_EQ(runTool({"sheet", "--columns", "2", "-o", dir.file("s.png"), dir.file("one.txt"),
                       dir.file("one.txt")})
                  .status,
              0);
    // The name goes in without escaping, so it must hold no quote or backslash.
    auto frame = [](const std::string& name, int x, int y, int w, int h) {
        return "{\"filename\":\"" + name + "\",\"frame\":{\"x\":" + std::to_string(x) +
               ",\"y\":" + std::to_string(y) + ",\"w\":" + std::to_string(w) +
               ",\"h\":" + std::to_string(h) + "}}";
    };
    struct Case {
        std::string data;
        std::string why;
    };
    // The first case clashes because b/a.png loses its folder and its ending and becomes a.txt. In
    // the third the place starts at 30 and is 20 wide, so it ends at 50, past the sheet's 40,
    // which is two pictures side by side.
    const Case cases[] = {
        {"[" + frame("a.txt", 0, 0, 20, 20) + "," + frame("b/a.png", 20, 0, 20, 20) + "]",
         "data.json: frame 2: its filename \"b/a.png\" gives a.txt, as an earlier frame's does"},
        {"[" + frame("..", 0, 0, 20, 20) + "]",
         "data.json: frame 1: its filename \"..\" gives no name for a picture file"},
        {"[" + frame("a.txt", 30, 0, 20, 20) + "]",
         "s.png: picture 1: the place 20 x 20 at 30,0 is not inside the 40 x 20 sheet"},
        {"[" + frame("a.txt", 0, 0, 16, 16) + "]",
         "s.png: picture 1: the image is 16 x 16; a picture is 20 x 20, or 20N x 20N made of N x "
         "N blocks (N up to 64)"},
        {"[]", "data.json: the sheet's data lists no frame"},
        {"[{\"filename\":\"a\"}]",
         "data.json: frame 1 has no \"filename\" string and \"frame\" object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        writeFile(dir.file("data.json"), c.data);
        const ToolResult result = runTool(
            {"slice", "--data", dir.file("data.json"), "-o", dir.file("cut"), dir.file("s.png")});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "zebo: " + dir.path().string() + "/" + c.why + "\n");
        // The first case has a good frame before the bad one, and still nothing may be written.
        // The cases share one folder, so output left by one would fail the later ones too.
        EXPECT_FALSE(std::filesystem::exists(dir.file("cut")));
    }
    // A name with directories stays in DIR: only its last part is taken.
    writeFile(dir.file("data.json"), "[" + frame("../../up.txt", 0, 0, 20, 20) + "]");
    ASSERT_EQ(runTool({"slice", "--data", dir.file("data.json"), "-o", dir.file("cut"),
                       dir.file("s.png")})
                  .status,
              0);
    EXPECT_EQ(readFile(dir.file("cut/up.txt")), savedFile(picture(1)));
    // Seen from cut, ../../up.txt lies beside the scratch folder, so a stray file would turn up
    // there.
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "up.txt"));
}

}  // namespace
