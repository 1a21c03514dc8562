// The checker. The verdict comes from the editor's own open (readPictureFile),
// given the image formats that the editor's open is given, so that a file
// with an image's name is checked as ABRIR reads it; only the bare line
// feeds are looked for in the bytes themselves, since the open takes them
// without complaint and that is the trouble with them.
#include "picture_tools/commands/check.h"

#include "console/numbers/number_text.h"
#include "picture_tools/colours/colour_match.h"
#include "picture_tools/files/editor_images.h"
#include "picture_tools/files/input_file.h"
#include "picture_tools/files/picture_file.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <span>

namespace picture_tools {

namespace {

constexpr unsigned char endOfFileByte = 26;

struct BareLineFeeds {
    long count = 0;
    long firstLine = 0;  // the line that the first one ends, from 1
};

// Line feeds with no carriage return before them, up to where the editor
// stops reading (the end, or a byte 26), in the input as it was opened (a
// regular file, or the copy of a stream): in the bytes held when they are
// all of it, else read again from its start.
class BareLineFeedCount {
public:
    // Takes the next bytes; false once the editor would stop reading.
    bool take(std::span<const unsigned char> bytes) {
        for (const unsigned char c : bytes) {
            if (c == endOfFileByte) {
                return false;
            }
            if (c == '\n') {
                if (previous_ != '\r' && found_.count++ == 0) {
                    found_.firstLine = line_;
                }
                ++line_;
            }
            previous_ = c;
        }
        return true;
    }
    BareLineFeeds found() const { return found_; }

private:
    BareLineFeeds found_;
    unsigned char previous_ = 0;
    long line_ = 1;
};

BareLineFeeds findBareLineFeeds(const InputFile& input, host::InterruptSource& interrupts) {
    BareLineFeedCount count;
    if (input.whole) {
        count.take({reinterpret_cast<const unsigned char*>(input.held.data()), input.held.size()});
        return count.found();
    }
    std::array<unsigned char, 65536> block{};
    for (off_t at = 0;;) {
        if (interrupts.takeInterrupt() != host::Interrupt::none) {
            throw Interrupted{};
        }
        const ssize_t got = ::pread(input.opened.get(), block.data(), block.size(), at);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0 || !count.take({block.data(), static_cast<std::size_t>(got)})) {
            return count.found();
        }
        at += got;
    }
}

// The name as a shell word, for a command the user may copy: as it is when
// plain, in single quotes when it holds nothing that a terminal acts on,
// else in $'...' with those bytes escaped, as bash and other shells read it.
std::string shellWord(const std::string& name) {
    bool plain = !name.empty() && name.front() != '-';
    for (char c : name) {
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '/' || c == '_' || c == '-');
    }
    if (plain) {
        return name;
    }
    if (shownName(name) == name) {
        std::string quoted = "'";
        for (char c : name) {
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return quoted + "'";
    }
    // Every backslash that shownName gives begins an escape once the name's
    // own backslashes and quotes are taken out of it.
    std::string quoted = "$'";
    std::string run;
    for (const char c : name) {
        if (c == '\\' || c == '\'') {
            quoted += shownName(run) + '\\' + c;
            run.clear();
        } else {
            run += c;
        }
    }
    return quoted + shownName(run) + "'";
}

std::string numberText(float value) {
    std::string text(console::formatNumber(value).view());
    if (!text.empty() && text.front() == ' ') {
        text.erase(0, 1);
    }
    return text;
}

}  // namespace

std::vector<std::string> pictureWarnings(const PictureFileRead& read, const InputFile& input,
                                         bool bareLineFeedEndsLine, const std::string& name,
                                         host::InterruptSource& interrupts) {
    std::vector<std::string> warnings;
    for (int cell = 0; cell < read.itemsRead; ++cell) {
        const float value = read.picture.values[cell];
        const int colour = read.picture.colours[cell];
        if (value != std::nearbyint(value)) {
            warnings.push_back(itemPlace(cell + 1) + ": " + numberText(value) +
                               " shows as colour " + std::to_string(colour));
        }
        if (colour > lastPaintable) {
            warnings.push_back(itemPlace(cell + 1) + ": colour " + std::to_string(colour) +
                               " cannot be picked with Enter, which takes 1 to 247");
        }
    }
    if (read.opened && !read.image && input.opened.valid() && !bareLineFeedEndsLine) {
        const BareLineFeeds bare = findBareLineFeeds(input, interrupts);
        if (bare.count > 0) {
            warnings.push_back(
                std::to_string(bare.count) + (bare.count == 1 ? " line end is" : " line ends are") +
                " a bare line feed (the first ends line " + std::to_string(bare.firstLine) +
                "); a line feed without a carriage return does not end an item, and after a "
                "blank the editor reads it as an item of its own, a 0, so the values after it "
                "open shifted with no error; "
                "mend it with unix2dos or sed -i 's/\\r*$/\\r/' " +
                shellWord(name));
        }
    }
    return warnings;
}

bool checkPicture(const std::string& name, bool strict, bool bareLineFeedEndsLine,
                  std::ostream& out, host::InterruptSource& interrupts) {
    const std::string shown = shownName(name);
    InputFile input;
    try {
        input = openInput(name, interrupts);
    } catch (const ToolError& error) {
        out << shown << ": " << shownName(error.what()) << '\n';
        return false;
    }
    const EditorImages images;
    const PictureFileRead read = readPictureFile(input, bareLineFeedEndsLine, interrupts, &images);
    std::vector<std::string> warnings =
        pictureWarnings(read, input, bareLineFeedEndsLine, name, interrupts);
    if (read.ok()) {
        // An image read by colour: what was approximated.
        warnings.insert(warnings.begin(), read.notes.begin(), read.notes.end());
    }
    for (const std::string& warning : warnings) {
        out << shown << ": warning: " << warning << '\n';
    }
    if (!read.ok()) {
        if (read.image && !read.notes.empty()) {
            // An image that holds no picture: why, as the open says it.
            out << shown << ": " << shownName(read.notes.front()) << '\n';
            return false;
        }
        out << shown << ": " << (read.opened ? itemPlace(read.itemsRead + 1) + ": " : "")
            << read.failure << '\n';
        return false;
    }
    if (strict && !warnings.empty()) {
        out << shown << ": " << warnings.size() << (warnings.size() == 1 ? " warning" : " warnings")
            << " (--strict)\n";
        return false;
    }
    out << shown << ": ok\n";
    return true;
}

}  // namespace picture_tools
