// GIF, BMP and PCX output read back by two programs that are not ours:
// PIL (Python's imaging library) for the indices, the palette, the frames,
// their delays and the loop; ImageMagick for the colours, the palette and
// the same animation fields. Expected values come from the picture and from
// the test's own VGA table. Also the styles that the editor's save keeps.
#include "picture_tools/output/image_files.h"
#include "support/play_session.h"
#include "tool_run.h"
#include "vga_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

using namespace testing_support;
using namespace tool_testing;
namespace fs = std::filesystem;

// Prints what PIL reads, a field a line: format, width, height, frames,
// loop, then for each frame its duration, its transparency and its
// indices; last the palette's 768 values.
constexpr const char* pilReader = R"(import sys
from PIL import GifImagePlugin, Image, ImageSequence
# Frames that share the global palette stay indexed.
GifImagePlugin.LOADING_STRATEGY = GifImagePlugin.LoadingStrategy.RGB_AFTER_DIFFERENT_PALETTE_ONLY
im = Image.open(sys.argv[1])
print(im.format)
print(im.size[0], im.size[1])
print(getattr(im, "n_frames", 1))
print(im.info.get("loop", "none"))
for frame in ImageSequence.Iterator(im):
    print(frame.info.get("duration", "none"), frame.info.get("transparency", "none"))
    print(" ".join(str(v) for v in frame.getdata()))
print(" ".join(str(v) for v in im.getpalette()[:768]))
)";

// The status is the raw value of std::system, a wait status on Linux and not a plain exit code, so
// a test can compare it only with 0 for success. It stays -1 until a command has run.
struct Capture {
    int status = -1;
    std::string out;
};

// The shell sends the command's standard output to one file of the scratch folder, which is then
// read back whole, so raw pixel bytes come through as text does. The next call overwrites that
// file, which is why the result holds its own string. The command reaches the shell as given: the
// caller quotes what needs it, as with the -format strings below. Standard error is not captured.
Capture capture(const std::string& command, const ScratchDir& dir) {
    Capture result;
    result.status = std::system((command + " > " + dir.file("captured")).c_str());
    result.out = readFile(dir.file("captured"));
    return result;
}

// The real ImageMagick program of the name (identify, convert), not a
// stand-in of the same name: the first of the usual names that says it is
// ImageMagick.
std::string imageMagick(const std::string& tool, const ScratchDir& dir) {
    for (const std::string& candidate :
         {"/usr/bin/" + tool + "-im6.q16", "/usr/bin/" + tool + "-im6", "/usr/bin/" + tool + "-im7",
          "/usr/bin/" + tool}) {
        // The file is looked for first, so no shell starts for a name that is absent. A program
        // that exists but does not name ImageMagick in its version text is passed over and the
        // next name tried.
        if (fs::exists(candidate) &&
            capture(candidate + " -version 2>/dev/null", dir).out.find("ImageMagick") !=
                std::string::npos) {
            return candidate;
        }
    }
    // Empty means that none was found. A caller must stop on it before building a command, or the
    // shell would take the first argument for the program.
    return {};
}

// Long texts compared, a failure showing only where they part.
::testing::AssertionResult sameText(const std::string& actual, const std::string& expected) {
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    // The walk ends at the first unequal byte or at the end of the shorter text, so when one text
    // begins the other, the place reported is the shorter one's size.
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    // Positions are unsigned, so 20 is taken off only where it fits: a difference at byte 50 shows
    // bytes 30 to 89, one at byte 7 shows from 0. The start is never past the end of either text,
    // as substr requires.
    const std::size_t from = at < 20 ? 0 : at - 20;
    return ::testing::AssertionFailure()
           << "sizes " << actual.size() << " and " << expected.size() << " differ from byte " << at
           << ": \"" << actual.substr(from, 60) << "\" where \"" << expected.substr(from, 60)
           << "\" was expected";
}

// 7 shares no factor with 256, so the first 256 cells hold each index once and the other 144
// repeat the start of the run. The seed moves the whole run by 31, which makes the frames differ.
// With seed 1, index 0 falls on cell 215 (215 * 7 + 31 = 1536 = 6 * 256), so the transparent case
// has one cell to clear.
Cells sample(int seed) {
    Cells cells(400);
    for (int k = 0; k < 400; ++k) {
        cells[k] = (k * 7 + seed * 31) % 256;
    }
    return cells;
}

// The picture enlarged, as the indices of a side x side image.
std::string enlargedIndices(const Cells& cells, int scale) {
    std::string text;
    for (int y = 0; y < 20 * scale; ++y) {
        for (int x = 0; x < 20 * scale; ++x) {
            // Integer division gives each cell a block of scale x scale pixels: at scale 3 the
            // pixel x = 7, y = 4 lies in column 2, row 1, which is cell 22. The single spaces
            // match the join in the PIL script, since the two texts are compared byte for byte.
            text += (text.empty() ? "" : " ") + std::to_string(cells[(y / scale) * 20 + x / scale]);
        }
    }
    return text;
}

// The image's RGBA bytes as the palette gives them; index 0 clear when it
// is transparent.
std::string enlargedColours(const Cells& cells, int scale, bool transparentZero) {
    // Four bytes a pixel, row by row from the top, the layout of ImageMagick's rgba output: 60 *
    // 60 * 4 = 14400 bytes at scale 3.
    std::string bytes;
    for (int y = 0; y < 20 * scale; ++y) {
        for (int x = 0; x < 20 * scale; ++x) {
            const int index = cells[(y / scale) * 20 + x / scale];
            const Colour c = widenedEntry(index);
            // A clear pixel keeps the colour of entry 0 and only its alpha becomes 0, so the
            // comparison covers the colour bytes under the transparency too.
            bytes +=
                {static_cast<char>(c.red), static_cast<char>(c.green), static_cast<char>(c.blue),
                 static_cast<char>(transparentZero && index == 0 ? 0 : 255)};
        }
    }
    return bytes;
}

// The 768 numbers in the form of the PIL script's last line: red, green and blue of entry 0, then
// of entry 1, and so on, with single spaces between.
std::string widenedPalette() {
    std::string text;
    for (int i = 0; i < 256; ++i) {
        const Colour c = widenedEntry(i);
        text += (i > 0 ? " " : "") + std::to_string(c.red) + " " + std::to_string(c.green) + " " +
                std::to_string(c.blue);
    }
    return text;
}

// ImageMagick's colour map of the first frame, as "index: (r,g,b)" lines.
std::string magickColourMap(const std::string& verbose) {
    // The first heading found belongs to the first frame, so an animation is judged by that
    // frame's map. A text without the heading makes substr throw, which fails the test.
    std::istringstream lines(verbose.substr(verbose.find("  Colormap:\n")));
    std::string line, map;
    // This takes the heading itself off the stream, so that the loop starts on entry 0.
    std::getline(lines, line);
    // "    N: (R,G,B) ..." or, with an alpha channel, "(R,G,B,A)".
    for (int i = 0; i < 256 && std::getline(lines, line); ++i) {
        // A line that does not parse leaves its numbers at -1, which no expected line contains, so
        // it shows up as a difference.
        int index = -1, red = -1, green = -1, blue = -1;
        // The pattern ends after blue, so a closing bracket or an alpha value is left unread and
        // both forms give the same line.
        std::sscanf(line.c_str(), " %d: (%d,%d,%d", &index, &red, &green, &blue);
        map += std::to_string(index) + ": " + std::to_string(red) + " " + std::to_string(green) +
               " " + std::to_string(blue) + "\n";
    }
    return map;
}

// The line layout must stay the same as in magickColourMap, since the two are compared as text.
std::string expectedColourMap() {
    std::string map;
    for (int i = 0; i < 256; ++i) {
        const Colour c = widenedEntry(i);
        map += std::to_string(i) + ": " + std::to_string(c.red) + " " + std::to_string(c.green) +
               " " + std::to_string(c.blue) + "\n";
    }
    return map;
}

// One picture goes through the tool six times, and each output is read four ways: everything PIL
// sees, then ImageMagick's format and size, its colour map, and its decoded pixels.
TEST(ImageOutput, GifBmpAndPcxReadBackInPilAndImageMagick) {
    ScratchDir dir;
    writeFile(dir.file("pil.py"), pilReader);
    const std::string identify = imageMagick("identify", dir);
    const std::string convert = imageMagick("convert", dir);
    ASSERT_FALSE(identify.empty() || convert.empty()) << "ImageMagick is not installed";
    const Cells cells = sample(1);
    writeFile(dir.file("p.txt"), savedFile(cells));
    // The scale and transparent fields repeat what the options ask for, and the expected texts are
    // built from them, so a new case must keep the two in step. magickFormat is apart from
    // pilFormat because ImageMagick reports these BMP files as BMP3.
    struct Case {
        std::string output;
        std::vector<std::string> options;
        std::string pilFormat, magickFormat;
        int scale;
        bool transparent;
    };
    const Case cases[] = {
        {"p.gif", {}, "GIF", "GIF", 1, false},
        {"p3.gif", {"--scale", "3", "--transparent"}, "GIF", "GIF", 3, true},
        {"p.bmp", {}, "BMP", "BMP3", 1, false},
        {"p3.bmp", {"--scale", "3"}, "BMP", "BMP3", 3, false},
        {"p.pcx", {}, "PCX", "PCX", 1, false},
        {"p3.pcx", {"--scale", "3"}, "PCX", "PCX", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        // No --to is given here, so the format follows from the extension of the output path.
        std::vector<std::string> arguments = {"convert"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {dir.file("p.txt"), dir.file(c.output)});
        const ToolResult result = runTool(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string side = std::to_string(20 * c.scale);

        const Capture pil =
            capture("/usr/bin/python3 " + dir.file("pil.py") + " " + dir.file(c.output), dir);
        ASSERT_EQ(pil.status, 0);
        // A still GIF has a control block (which PIL reads as a duration of
        // 0) only for its transparency.
        const std::string control = c.transparent ? "0 0" : "none none";
        // In the script's order: format, size, one frame, no loop, the frame's duration and
        // transparency, its indices, the palette.
        EXPECT_TRUE(sameText(pil.out, c.pilFormat + "\n" + side + " " + side + "\n1\nnone\n" +
                                          control + "\n" + enlargedIndices(cells, c.scale) + "\n" +
                                          widenedPalette() + "\n"));

        // The doubled backslash leaves \n in the command for ImageMagick to turn into a line end.
        EXPECT_EQ(capture(identify + " -format '%m %w %h\\n' " + dir.file(c.output), dir).out,
                  c.magickFormat + " " + side + " " + side + "\n");
        EXPECT_TRUE(sameText(
            magickColourMap(capture(identify + " -verbose " + dir.file(c.output), dir).out),
            expectedColourMap()));
        // The depth of 8 fixes one byte a channel, which enlargedColours counts on.
        EXPECT_TRUE(
            sameText(capture(convert + " " + dir.file(c.output) + " -depth 8 rgba:-", dir).out,
                     enlargedColours(cells, c.scale, c.transparent)));
    }
}

// Three pictures become one GIF, made once opaque and once transparent from otherwise equal
// arguments.
TEST(ImageOutput, AnAnimatedGifHasAFrameForEachPictureItsDelayAndLoops) {
    ScratchDir dir;
    writeFile(dir.file("pil.py"), pilReader);
    const std::string identify = imageMagick("identify", dir);
    const std::string convert = imageMagick("convert", dir);
    ASSERT_FALSE(identify.empty() || convert.empty()) << "ImageMagick is not installed";
    std::vector<Cells> frames;
    std::vector<std::string> arguments = {"convert", "--to",    "gif", "--delay",
                                          "120",     "--scale", "2"};
    for (int n = 0; n < 3; ++n) {
        frames.push_back(sample(n + 2));
        writeFile(dir.file("f" + std::to_string(n) + ".txt"), savedFile(frames.back()));
        arguments.push_back(dir.file("f" + std::to_string(n) + ".txt"));
    }
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent);
        // A fresh copy for each pass keeps the shared arguments free of --transparent and of the
        // output path.
        std::vector<std::string> withOutput = arguments;
        if (transparent) {
            withOutput.push_back("--transparent");
        }
        withOutput.insert(withOutput.end(), {"-o", dir.file("walk.gif")});
        const ToolResult result = runTool(withOutput);
        ASSERT_EQ(result.status, 0) << result.err;

        // The size is 20 * 2 = 40 a side, there are 3 frames, and a loop count of 0 means without
        // end.
        std::string expected = "GIF\n40 40\n3\n0\n";
        std::string colours;
        for (const Cells& frame : frames) {
            // PIL gives the delay in milliseconds, so the 120 of the command line comes back
            // unchanged for each frame.
            expected += std::string("120 ") + (transparent ? "0" : "none") + "\n" +
                        enlargedIndices(frame, 2) + "\n";
            // convert writes the frames' raw pixels one after another, so the expected bytes are
            // joined in input order.
            colours += enlargedColours(frame, 2, transparent);
        }
        const Capture pil =
            capture("/usr/bin/python3 " + dir.file("pil.py") + " " + dir.file("walk.gif"), dir);
        EXPECT_TRUE(sameText(pil.out, expected + widenedPalette() + "\n"));

        // ImageMagick's %T counts hundredths of a second: 120 ms is 12.
        EXPECT_EQ(capture(identify + " -format '%m %w %h %T\\n' " + dir.file("walk.gif"), dir).out,
                  "GIF 40 40 12\nGIF 40 40 12\nGIF 40 40 12\n");
        const std::string verbose =
            capture(identify + " -verbose " + dir.file("walk.gif"), dir).out;
        EXPECT_NE(verbose.find("  Iterations: 0\n"), std::string::npos);
        EXPECT_TRUE(sameText(magickColourMap(verbose), expectedColourMap()));
        // Each frame whole on its own: none shows through another.
        EXPECT_TRUE(sameText(
            capture(convert + " " + dir.file("walk.gif") + " -coalesce -depth 8 rgba:-", dir).out,
            colours));
    }
}

// The first half has a picture fail while the animation is made, which ends with status 1; the
// second has wrong options, which end with status 2 and a pointer to the help.
TEST(ImageOutput, AFailedFrameWritesNoAnimationAndOptionsThatDoNotFitAreRefused) {
    ScratchDir dir;
    writeFile(dir.file("a.txt"), savedFile(Cells(400, 1)));
    // One item where a picture needs 400, so reading stops at item 2.
    writeFile(dir.file("bad.txt"), " 1 ");
    // The good picture comes first, so the failure comes after a frame that could have been
    // written.
    const ToolResult failed = runTool({"convert", "--delay", "100", "-o", dir.file("walk.gif"),
                                       dir.file("a.txt"), dir.file("bad.txt")});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "zebo: " + dir.file("bad.txt") +
                              ": item 2 (row 1, column 2): Input past end of file\nzebo: " +
                              dir.file("walk.gif") + ": not written, since a picture failed\n");
    const std::string a = dir.file("a.txt");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The delays tried are 125, no multiple of 10, and 0, below the range. The upper limit of
    // 655350 ms is 65535 hundredths, the most that a GIF's 16-bit delay field holds. The last case
    // names its own input as the output.
    const Case cases[] = {
        {{"convert", "--transparent", a, dir.file("a.bmp")},
         "--transparent goes with PNG and GIF output (BMP and PCX have no transparency)"},
        {{"convert", "--to", "pcx", "--transparent", a, dir.file("a.x")},
         "--transparent goes with PNG and GIF output (BMP and PCX have no transparency)"},
        {{"convert", "--delay", "100", a, dir.file("a.gif")},
         "--delay makes one animated GIF of every input: give -o FILE.gif"},
        {{"convert", "--delay", "100", "-o", dir.file("a.png"), a}, "--delay goes with GIF output"},
        {{"convert", "--delay", "125", "-o", dir.file("a.gif"), a},
         "--delay takes milliseconds, a multiple of 10 (a GIF counts hundredths of a second) from "
         "10 to 655350, not 125"},
        {{"convert", "--delay", "0", "-o", dir.file("a.gif"), a},
         "--delay takes milliseconds, a multiple of 10 (a GIF counts hundredths of a second) from "
         "10 to 655350, not 0"},
        {{"convert", "--delay", "100", "-o", dir.file("a.gif"), "--name", "x", a},
         "--name goes with C and assembly output"},
        {{"convert", "--delay", "100", "-o", a, "--to", "gif", a},
         "the output " + a + " is one of the inputs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ToolResult result = runTool(c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "zebo: " + c.message + "\nTry 'zebo convert --help'.\n");
    }
    // Only the two inputs are left: neither the failed animation nor a refused command has made a
    // file.
    EXPECT_EQ(filesIn(dir.path()).size(), 2u);
}

// Here -o names a folder, and each file takes the input's name with the format's extension.
TEST(ImageOutput, ABatchWritesEachImageFormatUnderItsExtension) {
    ScratchDir dir;
    writeFile(dir.file("a.txt"), savedFile(sample(5)));
    for (const std::string format : {"gif", "bmp", "pcx"}) {
        SCOPED_TRACE(format);
        const ToolResult result =
            runTool({"convert", "--to", format, "-o", dir.file("out"), dir.file("a.txt")});
        ASSERT_EQ(result.status, 0) << result.err;
        // Each by its signature: GIF87a, BM, and PCX's maker's mark 10 with
        // version 5.
        const std::string written = readFile(dir.file("out/a." + format));
        // The start is GIF87a and not GIF89a because this still picture asks for neither
        // transparency nor a delay.
        const std::string start = format == "gif" ? "GIF87a" : format == "bmp" ? "BM" : "\x0a\x05";
        EXPECT_EQ(written.substr(0, start.size()), start);
    }
    // The three runs share the folder, so each must add its own file and leave the earlier ones.
    EXPECT_EQ(filesIn(dir.file("out")).size(), 3u);
}

// The style of an image file, as a save that replaces it keeps it: from
// our own files and from files that ImageMagick and PIL made.
TEST(ImageStyle, TheScaleAndTransparencyOfAnImageFileAreRead) {
    namespace pt = picture_tools;
    ScratchDir dir;
    const std::string convert = imageMagick("convert", dir);
    ASSERT_FALSE(convert.empty()) << "ImageMagick is not installed";
    pt::Colours colours{};
    // One cell differs from the rest, which are all 0, so the picture is not one flat colour.
    colours[5] = 40;
    for (const pt::ImageFormat format :
         {pt::ImageFormat::png, pt::ImageFormat::gif, pt::ImageFormat::bmp, pt::ImageFormat::pcx}) {
        for (const pt::ImageStyle style :
             {pt::ImageStyle{1, false}, pt::ImageStyle{8, true}, pt::ImageStyle{64, false}}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(format)) + " x" +
                         std::to_string(style.scale));
            // A format without transparency cannot carry the flag, so {8, true} is expected back
            // as {8, false} from BMP and PCX.
            const pt::ImageStyle kept{style.scale,
                                      style.transparentZero && pt::hasTransparency(format)};
            // The name has no extension, so only the format passed in and the bytes can decide the
            // result.
            const std::string path = dir.file("own");
            writeFile(path, pt::imageFileBytes(format, colours, kept));
            EXPECT_EQ(pt::imageStyleOfFile(format, path), kept);
            // Read as another format, it is none.
            const pt::ImageFormat other =
                format == pt::ImageFormat::png ? pt::ImageFormat::gif : pt::ImageFormat::png;
            EXPECT_EQ(pt::imageStyleOfFile(other, path), std::nullopt);
        }
    }
    // An empty style means that the file must be read as having none.
    struct Made {
        std::string command;  // makes OUT
        pt::ImageFormat format;
        std::optional<pt::ImageStyle> style;
    };
    // The scale is the side divided by 20: 160 gives 8, 100 gives 5. A side of 16 is no multiple
    // of 20 and 60 x 40 is not square, so those two have no style. Transparency counts only for
    // index 0: a GIF with clear index 5 reads as opaque, while a PNG whose alpha list starts with
    // 0 reads as transparent.
    const Made made[] = {
        {convert + " -size 160x160 xc:red -type Palette OUT.png", pt::ImageFormat::png,
         pt::ImageStyle{8, false}},
        {convert + " -size 40x40 xc:red BMP3:OUT.bmp", pt::ImageFormat::bmp,
         pt::ImageStyle{2, false}},
        {convert + " -size 40x40 xc:red -type Palette OUT.pcx", pt::ImageFormat::pcx,
         pt::ImageStyle{2, false}},
        {convert + " -size 16x16 xc:red OUT.gif", pt::ImageFormat::gif, std::nullopt},
        {convert + " -size 60x40 xc:red OUT.bmp", pt::ImageFormat::bmp, std::nullopt},
        {"/usr/bin/python3 -c \"from PIL import Image; im = Image.new('P', (60, 60)); "
         "im.save('OUT.gif', transparency=0)\"",
         pt::ImageFormat::gif, pt::ImageStyle{3, true}},
        {"/usr/bin/python3 -c \"from PIL import Image; im = Image.new('P', (60, 60)); "
         "im.save('OUT.gif', transparency=5)\"",
         pt::ImageFormat::gif, pt::ImageStyle{3, false}},
        {"/usr/bin/python3 -c \"from PIL import Image; im = Image.new('P', (20, 20)); "
         "im.info['transparency'] = bytes([0, 255]); im.save('OUT.png')\"",
         pt::ImageFormat::png, pt::ImageStyle{1, true}},
        {"/usr/bin/python3 -c \"from PIL import Image; im = Image.new('P', (100, 100)); "
         "im.save('OUT.pcx')\"",
         pt::ImageFormat::pcx, pt::ImageStyle{5, false}},
    };
    for (const Made& m : made) {
        SCOPED_TRACE(m.command);
        const std::string out = dir.file("made");
        std::string command = m.command;
        // Only the first OUT is replaced, so a command must contain it once.
        command.replace(command.find("OUT"), 3, out);
        ASSERT_EQ(std::system(command.c_str()), 0);
        // The path is cut back out of the command: the replaced name and 4 more characters, the
        // dot and a three-letter extension. A longer extension would be cut short.
        const std::string path = command.substr(command.find(out), out.size() + 4);
        EXPECT_EQ(pt::imageStyleOfFile(m.format, path), m.style);
    }
    // A missing file, a folder and a GIF that ends after its signature, before its size, each give
    // no style and no exception.
    EXPECT_EQ(pt::imageStyleOfFile(pt::ImageFormat::png, dir.file("missing.png")), std::nullopt);
    EXPECT_EQ(pt::imageStyleOfFile(pt::ImageFormat::png, dir.path().string()), std::nullopt);
    EXPECT_EQ(pt::imageStyleOf(pt::ImageFormat::gif, "GIF89a"), std::nullopt);
}

}  // namespace
