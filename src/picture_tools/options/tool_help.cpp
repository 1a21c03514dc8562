// What `zebo COMMAND --help` says.
#include "picture_tools/options/tool_help.h"

#include <initializer_list>
#include <string>

namespace picture_tools {

namespace {

// The options of reading inputs, which convert, sheet and slice share.
constexpr std::string_view inputOptions = R"(Reading images:
  --fit pad         an image of at most 20 x 20, centred, colour 0 around it
  --crop X,Y        the 20 x 20 window whose top left is pixel X,Y (colour 0
                    where it reaches past the image)
  --resize          to 20 x 20 by the nearest pixel (for pixel art): cell i
                    takes pixel floor((i + 0.5) * W / 20) on each axis
  --resize smooth   to 20 x 20 by the mean of the pixels under each cell, in
                    linear light (for artwork); the word after --resize is its
                    value only when it is nearest or smooth, any other word is
                    an input (--resize=WAY takes only those two)
  --key RRGGBB      that colour is 0, as a transparent pixel is
  --match METRIC    the nearest palette colour by oklab (default), lab (CIE
                    delta E 1976) or rgb, for a colour not in the palette
  --dither          spread each approximated pixel's error over the pixels
                    after it (Floyd-Steinberg, in the --match space)
  --exact           fail instead of approximating a colour
Reading picture files:
  --lf              a line feed without a carriage return (a file made on
                    Unix) ends a line; the editor keeps its own rule
)";

// Help made of parts.
std::string joined(std::initializer_list<std::string_view> parts) {
    // The parts follow one another with nothing put between them, so each line break and blank
    // line of the help has to stand in the parts themselves.
    std::string text;
    for (std::string_view part : parts) {
        text += part;
    }
    return text;
}

}  // namespace

// The numbers in this text are typed by hand and follow the code that enforces them: 1 to 64 for
// --scale is what scaleOption accepts, and 400 raw bytes is rawSize. The range of --delay comes
// from GIF, which stores a delay as a 16-bit count of hundredths of a second: the step is 10 ms
// and the longest is 65535 * 10 = 655350 ms.
std::string_view convertHelp() {
    // Joined at the first call and kept, because the function returns only a view: with a plain
    // local string, the view would point at freed memory once the function returned. The first
    // part ends in a line break, so the shared options start on a line of their own; the last part
    // opens with one, which leaves a blank line after them.
    static const std::string text = joined({R"(Usage: zebo convert [OPTIONS] INPUT OUTPUT
       zebo convert [OPTIONS] --to FORMAT [-o DIR] INPUT...
       zebo convert [OPTIONS] --delay MS -o ANIMATION.gif INPUT...

Converts a picture to another format. An input is told by its content: a
picture file (read as the editor opens it); an image: PNG, GIF (its first
frame on its logical screen, the rest colour 0), BMP, PCX, ILBM or PBM,
QOI, or TGA (by its name, .tga); 400 raw bytes in a file named .raw or
.bin; or JSON as zebo writes it. - is standard input. An image is 20 x 20, or 20N x 20N made of N x N blocks (as
an enlarged export is), unless --fit, --crop or --resize brings another
size to 20 x 20. An image whose palette is the VGA palette is read by
index; any other by colour: alpha below 128 (or the --key colour) is 0, an
exact palette colour its lowest index, any other the nearest of 1 to 247.
Code, documents and other kinds of file are refused by what they are.

The output's format is --to, whatever OUTPUT's name, or else OUTPUT's
extension; - is standard output. With -o, or with --to and other than two
names, every name is an input, and each goes to DIR/NAME.EXT (NAME: the
input's name without its extension). With --delay, every input is a frame
of one animated GIF, -o ANIMATION.gif, that loops.

Formats (--to, extensions):
  picture  .txt .pic   a picture file, byte for byte as the editor saves it
  png      .png        an 8-bit indexed PNG with all 256 VGA palette entries
  gif      .gif        a GIF with all 256 VGA palette entries
  bmp      .bmp        an 8-bit BMP with all 256 VGA palette entries
  pcx      .pcx        an 8-bit PCX (version 5) with the 256 VGA palette entries
  c        .c .h       NAME_WIDTH, NAME_HEIGHT and NAME[400], a C array
  asm      .asm .inc   NASM: global NAME, NAME_WIDTH and NAME_HEIGHT equ 20,
                       and in .rodata the label NAME, then 20 lines of db
  gas      .s          GNU assembler: the same in .section .rodata, NAME
                       .global with its .type and .size, 20 lines of .byte
  bas      .bas        20 BASIC DATA lines
  raw      .raw .bin   400 bytes, one colour a cell, row after row
  json     .json       {"width":20,"height":20,"pixels":[400 numbers]}

Options:
  --to FORMAT       the output format
  -o DIR            the directory for the outputs (default: the current one)
  --scale N         PNG, GIF, BMP, PCX: each cell as N x N pixels, 1 to 64
                    (default 1)
  --transparent     PNG, GIF: colour 0 transparent
  --delay MS        GIF: one animation of all the inputs, each frame shown for
                    MS milliseconds (10 to 655350, a multiple of 10), looping
  --name NAME       C and assembly: the identifier (default: from the input's
                    name; a word that C, C++ or NASM keeps, such as main, class,
                    linux or eax, gets a _ after it, and no double _ or _ before
                    a capital is made: __FILE__ gives FILE_)
  --palette         C and assembly: also NAME_palette, the VGA palette's 768
                    6-bit values
  --line START      BASIC: the first line number (default 1000; 0: no numbers)
  --step N          BASIC: from one line number to the next (default 10)
  --quiet           no warnings and no notes of approximated colours
)",
                                            inputOptions, R"(
A picture file that would surprise in the editor (what zebo check warns of)
is converted, and the warnings are said on standard error.

Exit status: 0 when everything was converted; 1 when an input failed (the
others are still converted, and the failed one leaves no output); 2 for a
usage error.
)"});
    // The view points into the static string, so callers may keep it after the call without
    // copying it.
    return text;
}

// Of the options for reading inputs this command's help offers only --lf, so it describes that one
// itself instead of taking in the shared text, which would promise --fit, --key and the rest. A
// change to what --lf means has to be made in both places.
std::string_view checkHelp() {
    // A single literal needs no joining and no static string, since literals last as long as the
    // program. Within it, a closing bracket directly followed by a double quote would end the text
    // early; the reverse order, as after "16 x 16; ...", does not.
    return R"(Usage: zebo check [--strict] [--lf] PICTURE...

Tells for each picture file whether the editor opens it, one line a file:
"NAME: ok", or the item that stops the open and the editor's report, as
"NAME: item K (row R, column C): Illegal function call". Warnings, on lines
of their own, name values that are not whole numbers (2.5 shows as colour
2), colours 248 to 255 (which Enter cannot pick) and line ends that are a
bare line feed (which open shifted, without an error). A file whose name
ends in .png, .gif, .bmp or .pcx and that holds such an image is checked as
the editor opens it: "NAME: ok", or why it holds no picture ("NAME: the
image is 16 x 16; ..."), and what reading it by colour approximated, as a
warning.

Options:
  --strict          a warning fails the file too
  --lf              read a line feed without a carriage return as a line end,
                    as zebo convert --lf does (the editor does not)

Exit status: 0 when every file opens (with --strict: and has no warning); 1
otherwise; 2 for a usage error.
)";
}

// The widening formula repeats the top two bits of a 6-bit value at the bottom, so that the ends
// of the range meet: 63 gives 252 | 3 = 255 and 0 stays 0, while 32 gives 128 | 2 = 130. A shift
// alone would stop at 252, and white would come out slightly grey. The 768 bytes are 256 entries
// of three components.
std::string_view paletteHelp() {
    // The text starts on the line of the opening bracket, since a line break after it would be
    // printed as an empty first line.
    return R"(Usage: zebo palette [--to FORMAT] [--name NAME] OUTPUT

Writes the VGA palette, all 256 entries, in OUTPUT's format (by --to, or by
its extension; - is standard output):
  gpl   .gpl   GIMP palette
  pal   .pal   JASC-PAL (Paint Shop Pro), lines ending in CR LF
  hex   .hex   one rrggbb a line
  act   .act   Adobe colour table, 768 bytes
  bin   .bin   768 bytes of the palette's own 6-bit values
  asm   .asm .inc   those 768 values as NASM data: global NAME, then db lines
  gas   .s     the same for the GNU assembler, in .section .rodata
8-bit values are widened from 6 bits as the PNGs are: (v << 2) | (v >> 4).
NAME (--name, for asm and gas) is by default OUTPUT's name without its
extension, made into an identifier as zebo convert makes it.

Exit status: 0 when written; 1 when it could not be; 2 for a usage error.
)";
}

// With --columns 3, seven pictures take three rows, and the last two places are colour 0; at
// --scale 2 each picture covers 40 x 40 pixels. The exit status differs from that of convert:
// there the other inputs are still converted after a failure, while here one failed picture means
// no sheet at all.
std::string_view sheetHelp() {
    // Static for the same reason as in convertHelp: the joined string has to outlive the call. The
    // shared options stand between the command's own and the exit status, so an edit to them shows
    // in the help of convert, sheet and slice together.
    static const std::string text = joined({R"(Usage: zebo sheet [OPTIONS] -o SHEET.png PICTURE...

Puts pictures side by side into one indexed PNG, row by row in the order
given; the places after the last picture are colour 0. A picture is any
input that zebo convert reads.

Options:
  -o SHEET.png      the sheet (- is standard output)
  --columns N       pictures a row (default: all in one row)
  --scale N         each cell as N x N pixels, 1 to 64 (default 1)
  --transparent     colour 0 transparent
  --data JSON       also write where each picture stands, as a JSON array of
                    {"filename":...,"frame":{"x":..,"y":..,"w":..,"h":..}}
  --quiet           no warnings and no notes of approximated colours
)",
                                            inputOptions, R"(
Exit status: 0 when the sheet was written; 1 when a picture failed (no sheet
is written then); 2 for a usage error.
)"});
    return text;
}

// By default the sheet's sides must be multiples of the picture's side in pixels, which is 20 * 3
// = 60 at --scale 3, so a 180 x 120 sheet gives six files, numbered 1 to 3 in the top row and 4 to
// 6 below. Tiles of another size have no such direct reading, which is why --tile leans on the
// size options from the shared part.
std::string_view sliceHelp() {
    // Also kept in a static string, since the view returned below must not refer to a local one.
    static const std::string text = joined({R"(Usage: zebo slice [OPTIONS] SHEET

Cuts an image of pictures side by side (any format that zebo convert reads,
indexed or true colour) into picture files DIR/SHEET-1.txt, SHEET-2.txt, ...
row by row from the top left: by default a whole number of 20 x 20
pictures, or of 20N x 20N with --scale N; with --tile W,H, tiles of W x H,
each brought to 20 x 20 by --fit, --crop or --resize; with --data, the
frames that zebo sheet --data listed, each into DIR/NAME.txt by the last
part of its filename.

Options:
  -o DIR            the directory for the picture files (default: the current one)
  --scale N         each cell is N x N pixels, 1 to 64 (default 1)
  --tile W,H        tiles of W x H pixels
  --data JSON       the frames of a sheet's data, with their names
  --quiet           no note of approximated colours
)",
                                            inputOptions, R"(
Exit status: 0 when every picture was written; 1 when the sheet could not be
read (no picture file is written then) or a picture file could not be
written; 2 for a usage error.
)"});
    return text;
}

// Holds one line for each command that has a help text above, so a new command needs both. The
// formats named here repeat those in the longer texts and have to be kept in step with them.
std::string_view toolsSummary() {
    return R"(Picture tools (no display; zebo COMMAND --help tells more):
  zebo convert      a picture to PNG, GIF, BMP, PCX, C, assembly, BASIC DATA, raw or JSON
  zebo check        whether picture files open, and what in them would surprise
  zebo palette      the VGA palette for other programs (.gpl .pal .hex .act .bin .asm .s)
  zebo sheet        pictures side by side in one PNG
  zebo slice        an image of pictures side by side into picture files
)";
}

}  // namespace picture_tools
