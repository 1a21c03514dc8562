// The checker. The verdict comes from the editor's own open (readPictureFile);
// only the bare line feeds are looked for in the bytes themselves, since
// the open takes them without complaint and that is the trouble with them.
#include "picture_tools/check.h"

#include "console/numbers/number_text.h"
#include "picture_tools/colour_match.h"
#include "picture_tools/input_file.h"
#include "picture_tools/picture_file.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>

namespace picture_tools {

namespace {

constexpr unsigned char endOfFileByte = 26;

struct BareLineFeeds {
    long count = 0;
    long firstLine = 0;  // the line that the first one ends, from 1
};

// Line feeds with no carriage return before them, up to where the editor
// stops reading (the end, or a byte 26), in the input as it was opened (a
// regular file, or the copy of a stream), read from its start.
BareLineFeeds findBareLineFeeds(int fd, host::InterruptSource& interrupts) {
    BareLineFeeds found;
    std::array<unsigned char, 65536> block{};
    unsigned char previous = 0;
    long line = 1;
    for (off_t at = 0;;) {
        if (interrupts.takeInterrupt() != host::Interrupt::none) {
            throw Interrupted{};
        }
        const ssize_t got = ::pread(fd, block.data(), block.size(), at);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return found;
        }
        at += got;
        for (ssize_t i = 0; i < got; ++i) {
            const unsigned char c = block[static_cast<std::size_t>(i)];
            if (c == endOfFileByte) {
                return found;
            }
            if (c == '\n') {
                if (previous != '\r' && found.count++ == 0) {
                    found.firstLine = line;
                }
                ++line;
            }
            previous = c;
        }
    }
}

// The name as a shell word, for a command the user may copy.
std::string shellWord(const std::string& name) {
    bool plain = !name.empty();
    for (char c : name) {
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '/' || c == '_' || c == '-');
    }
    if (plain && name.front() != '-') {
        return name;
    }
    std::string quoted = "'";
    for (char c : name) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string numberText(float value) {
    std::string text(console::formatNumber(value).view());
    if (!text.empty() && text.front() == ' ') {
        text.erase(0, 1);
    }
    return text;
}

}  // namespace

bool checkPicture(const std::string& name, bool strict, std::ostream& out,
                  host::InterruptSource& interrupts) {
    int warnings = 0;
    InputFile input;
    try {
        input = openInput(name, interrupts);
    } catch (const ToolError& error) {
        out << name << ": " << error.what() << '\n';
        return false;
    }
    const PictureFileRead read = readPictureFile(input.path, interrupts);
    const std::string prefix = name + ": warning: ";
    for (int cell = 0; cell < read.itemsRead; ++cell) {
        const float value = read.picture.values[cell];
        const int colour = read.picture.colours[cell];
        if (value != std::nearbyint(value)) {
            out << prefix << itemPlace(cell + 1) << ": " << numberText(value) << " shows as colour "
                << colour << '\n';
            ++warnings;
        }
        if (colour > lastPaintable) {
            out << prefix << itemPlace(cell + 1) << ": colour " << colour
                << " cannot be picked with Enter, which takes 1 to 247\n";
            ++warnings;
        }
    }
    if (read.opened) {
        const BareLineFeeds bare = findBareLineFeeds(input.opened.get(), interrupts);
        if (bare.count > 0) {
            out << prefix << bare.count << (bare.count == 1 ? " line end is" : " line ends are")
                << " a bare line feed (the first ends line " << bare.firstLine
                << "); a line feed without a carriage return does not end an item, and after a "
                   "blank the editor reads it as an item of its own, a 0, so the values after it "
                   "open shifted with no error; "
                   "mend it with unix2dos or sed -i 's/\\r*$/\\r/' "
                << shellWord(name) << '\n';
            ++warnings;
        }
    }
    if (!read.ok()) {
        out << name << ": " << (read.opened ? itemPlace(read.itemsRead + 1) + ": " : "")
            << read.failure << '\n';
        return false;
    }
    if (strict && warnings > 0) {
        out << name << ": " << warnings << (warnings == 1 ? " warning" : " warnings")
            << " (--strict)\n";
        return false;
    }
    out << name << ": ok\n";
    return true;
}

}  // namespace picture_tools
