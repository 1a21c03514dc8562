// The libraries that a run maps: the window's (SDL2, X11 and what they
// bring) only for a window, SDL2_image (which brings SDL2) only for an
// image that it decodes, and libacl only for a save that meets an ACL. The dynamic linker itself
// says what it loads (LD_DEBUG=files), so a tool run is seen exactly as it starts, with nothing of
// the program in the way.
#include "support/play_session.h"
#include "tool_run.h"
#include "vga_oracle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace testing_support;
using tool_testing::runZebo;

// The libraries that the dynamic linker opened, by their file names.
std::vector<std::string> loadedLibraries(const std::string& linkerTrace) {
    std::vector<std::string> names;
    const std::string mark = "file=";
    for (std::size_t at = linkerTrace.find(mark); at != std::string::npos;
         at = linkerTrace.find(mark, at + 1)) {
        const std::size_t start = at + mark.size();
        const std::size_t end = linkerTrace.find_first_of(" \t\n[", start);
        names.push_back(linkerTrace.substr(start, end - start));
    }
    return names;
}

bool anyStartsWith(const std::vector<std::string>& names, const std::string& prefix) {
    for (const std::string& name : names) {
        const std::size_t slash = name.rfind('/');
        const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
        if (base.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

// A 20 x 20 BMP of 8 bits a pixel with the VGA palette, every pixel
// colour 5: a 14-byte file header, the 40-byte BITMAPINFOHEADER, 256
// palette entries of blue, green, red and a zero, then the rows, bottom
// first, each 20 bytes (already a multiple of 4).
std::string vgaBmp() {
    auto le32 = [](std::string& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out += static_cast<char>((v >> (8 * i)) & 0xff);
        }
    };
    auto le16 = [](std::string& out, std::uint16_t v) {
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>(v >> 8);
    };
    const std::uint32_t dataStart = 14 + 40 + 256 * 4;
    std::string bmp = "BM";
    le32(bmp, dataStart + 400);
    le32(bmp, 0);
    le32(bmp, dataStart);
    le32(bmp, 40);
    le32(bmp, 20);
    le32(bmp, 20);
    le16(bmp, 1);
    le16(bmp, 8);
    le32(bmp, 0);  // no compression
    le32(bmp, 400);
    le32(bmp, 2835);
    le32(bmp, 2835);
    le32(bmp, 256);
    le32(bmp, 0);
    for (int i = 0; i < 256; ++i) {
        const tool_testing::Colour c = tool_testing::widenedEntry(i);
        bmp += static_cast<char>(c.blue);
        bmp += static_cast<char>(c.green);
        bmp += static_cast<char>(c.red);
        bmp += '\0';
    }
    bmp += std::string(400, '\5');
    return bmp;
}

struct RunCase {
    const char* name;
    std::vector<std::string> arguments;  // "@" stands for the scratch folder
    bool mapsSdlImage;
};
void PrintTo(const RunCase& test, std::ostream* os) {
    *os << test.name;
}

class LoadedLibraries : public ::testing::TestWithParam<RunCase> {};

TEST_P(LoadedLibraries, OnlyAWindowOrAnImageThatSdlDecodesMapsSdl) {
    const RunCase& test = GetParam();
    ScratchDir dir;
    const std::string folder = dir.path().string();
    std::ofstream(dir.file("a.txt"), std::ios::binary) << savedFile(Cells(400, 7));
    std::ofstream(dir.file("a.bmp"), std::ios::binary) << vgaBmp();
    std::ofstream(dir.file("empty.keys"), std::ios::binary) << "";
    // A PNG that the tools made, for a PNG input.
    ASSERT_EQ(runZebo({"convert", dir.file("a.txt"), dir.file("b.png")}).status, 0);

    std::vector<std::string> arguments;
    for (const std::string& argument : test.arguments) {
        arguments.push_back(argument.starts_with("@/") ? folder + argument.substr(1) : argument);
    }
    tool_testing::ProcessOptions options;
    options.environment = {"LD_DEBUG=files", "XDG_STATE_HOME=" + folder};
    const tool_testing::ToolResult run = runZebo(arguments, options);
    const std::vector<std::string> loaded = loadedLibraries(run.err);
    // The linker's trace is there at all: libc is in every run.
    ASSERT_TRUE(anyStartsWith(loaded, "libc.so")) << run.err;
    EXPECT_NE(run.status, 2) << run.err;
    EXPECT_FALSE(anyStartsWith(loaded, "zebo-window")) << run.err;
    // No file here has an ACL, so no save opens libacl.
    EXPECT_FALSE(anyStartsWith(loaded, "libacl")) << run.err;
    // SDL2 itself brings X11.
    EXPECT_EQ(anyStartsWith(loaded, "libX11"), test.mapsSdlImage) << run.err;
    EXPECT_EQ(anyStartsWith(loaded, "libSDL2-2.0"), test.mapsSdlImage) << run.err;
    EXPECT_EQ(anyStartsWith(loaded, "libSDL2_image"), test.mapsSdlImage) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, LoadedLibraries,
    ::testing::Values(RunCase{"Version", {"--version"}, false},
                      RunCase{"CheckAPictureFile", {"check", "@/a.txt"}, false},
                      RunCase{"PictureFileToPng", {"convert", "@/a.txt", "@/c.png"}, false},
                      RunCase{"PngToPictureFile", {"convert", "@/b.png", "@/b.txt"}, false},
                      RunCase{"BatchToGif",
                              {"convert", "--to", "gif", "-o", "@/out", "@/a.txt", "@/b.png"},
                              false},
                      RunCase{"PlayHostOfAnEmptyScript", {"--play", "@/empty.keys"}, false},
                      RunCase{"BmpThroughSdlImage", {"convert", "@/a.bmp", "@/c.txt"}, true}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// The BMP's pixels arrive through the module as they are: colour 5 by index.
TEST(LoadedLibraries, TheImagesModuleDecodesABmp) {
    ScratchDir dir;
    std::ofstream(dir.file("a.bmp"), std::ios::binary) << vgaBmp();
    const tool_testing::ToolResult run = runZebo({"convert", dir.file("a.bmp"), dir.file("a.raw")});
    ASSERT_EQ(run.status, 0) << run.err;
    std::ifstream in(dir.file("a.raw"), std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(raw, std::string(400, '\5'));
}

}  // namespace
