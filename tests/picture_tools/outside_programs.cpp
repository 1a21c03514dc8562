// Finding and running the outside programs.
#include "outside_programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

// Looks up Python, ImageMagick and netpbm programs at fixed paths and runs them as child
// processes. The finders give an empty string for what is not there, and runProgram returns false
// for such a path, so a missing program shows as a failed run. Each child is started by
// runProgram; readWithPil has it send the script's numbers to a file beside the image and parses
// them into a PilImage, whose at() then gives single pixels.
extern char** environ;

namespace tool_testing {

namespace {

bool executable(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

std::string firstOf(std::initializer_list<const char*> paths) {
    for (const char* path : paths) {
        if (executable(path)) {
            return path;
        }
    }
    return {};
}

// PIL's reading of an image, printed as lines of numbers.
constexpr const char* pilReader = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.seek(0)
w, h = im.size
if im.mode == 'P':
    pal = im.getpalette() or []
    entries = len(pal) // 3
    t = im.info.get('transparency')
    print(w, h, 'indexed', entries, t if isinstance(t, int) else -1)
    print(' '.join(str(v) for v in pal[:entries * 3]))
    print(' '.join(str(v) for v in im.getdata()))
else:
    rgba = im.convert('RGBA')
    print(w, h, 'rgba', 0, -1)
    print()
    print(' '.join('%d %d %d %d' % p for p in rgba.getdata()))
)";

}  // namespace

// Kept after the first call, since the check starts an interpreter. Python without PIL counts as
// absent.
std::string pythonWithPil() {
    static const std::string found = [] {
        const std::string python = firstOf({"/usr/bin/python3"});
        if (python.empty() || !runProgram({python, "-c", "import PIL.Image"})) {
            return std::string();
        }
        return python;
    }();
    return found;
}

std::string imageMagick() {
    // Debian's imagemagick puts its programs under these names, and
    // /usr/bin/convert is one of them through the alternatives system.
    return firstOf({"/usr/bin/convert-im6.q16", "/usr/bin/convert-im6", "/usr/bin/convert-im7.q16",
                    "/usr/bin/magick"});
}

std::string netpbm(const std::string& name) {
    const std::string path = "/usr/bin/" + name;
    return executable(path) ? path : std::string();
}

// The first argument must be a path, as posix_spawn does not search PATH. Output goes to outPath,
// replacing what it held, or is dropped; error output stays that of the tests.
bool runProgram(const std::vector<std::string>& arguments, const std::string& outPath) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.empty() ? "/dev/null" : outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    // A wait that a signal cuts short is taken up again, so status is filled in before it is read.
    while (::waitpid(pid, &status, 0) < 0) {
    }
    // A child ended by a signal counts as failed, like one with a status other than 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool runPython(const std::string& code, const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {pythonWithPil(), "-c", code};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runProgram(command);
}

// Pixels lie row by row: at width 20, x 1 and y 2 give 41. The caller keeps x and y inside the
// image. An index past the palette reads as black, and a transparentIndex of -1 matches no index,
// so the whole image is opaque.
PilImage::Pixel PilImage::at(int x, int y) const {
    const std::size_t i = static_cast<std::size_t>(y) * width + x;
    if (!indexed) {
        return pixels[i];
    }
    const int index = indexes[i];
    const Colour colour =
        index < static_cast<int>(palette.size()) ? palette[index] : Colour{0, 0, 0};
    return {colour, index == transparentIndex ? 0 : 255};
}

PilImage readWithPil(const std::string& path) {
    PilImage image;
    const std::string out = path + ".pil";
    if (!runProgram({pythonWithPil(), "-c", pilReader, path}, out)) {
        ADD_FAILURE() << "PIL cannot read " << path;
        return image;
    }
    std::ifstream in(out);
    // The reads below must keep the order in which the script prints. The empty palette line of an
    // rgba image is skipped as white space.
    std::string kind;
    int entries = 0;
    in >> image.width >> image.height >> kind >> entries >> image.transparentIndex;
    image.indexed = kind == "indexed";
    for (int i = 0; i < entries; ++i) {
        Colour c;
        in >> c.red >> c.green >> c.blue;
        image.palette.push_back(c);
    }
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    for (std::size_t i = 0; i < count; ++i) {
        if (image.indexed) {
            int index = 0;
            in >> index;
            image.indexes.push_back(index);
        } else {
            PilImage::Pixel p;
            in >> p.colour.red >> p.colour.green >> p.colour.blue >> p.alpha;
            image.pixels.push_back(p);
        }
    }
    // A stream that failed once stays failed, so this one check covers all the reads above.
    EXPECT_TRUE(static_cast<bool>(in)) << "PIL's reading of " << path << " is cut short";
    std::filesystem::remove(out);
    return image;
}

// Each component may be widened from 6 bits in any of three ways: 32 may appear as 32 * 4 = 128,
// as 32 * 255 / 63 rounded to 130, or as widened gives it. A shorter palette is compared as far as
// it goes.
bool isVgaPalette(const std::vector<Colour>& palette) {
    auto matches = [](int eightBit, int sixBit) {
        return eightBit == sixBit * 4 || eightBit == widened(sixBit) ||
               eightBit == static_cast<int>(std::floor(sixBit * 255.0 / 63.0 + 0.5));
    };
    if (palette.empty() || palette.size() > 256) {
        return false;
    }
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const Colour vga = vgaPalette()[i];
        if (!matches(palette[i].red, vga.red) || !matches(palette[i].green, vga.green) ||
            !matches(palette[i].blue, vga.blue)) {
            return false;
        }
    }
    return true;
}

}  // namespace tool_testing
