// The picture's status as the host shows it. A host shows the file's name
// in UTF-8, so a typed name leaves code page 437 here; a path of this host
// is the system's bytes, which need not be UTF-8 at all and may hold a line
// feed or an escape, and is shown with each such byte or character as the
// replacement character instead.
#include "console/console.h"

#include "host/tables/cp437.h"

namespace console {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD

bool isControl(char32_t character) {
    return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

std::string shownPath(std::string_view path) {
    std::string shown;
    std::size_t pos = 0;
    while (pos < path.size()) {
        const std::size_t start = pos;
        const std::optional<char32_t> character = host::decodeUtf8(path, pos);
        if (!character) {
            shown += replacement;
            pos = start + 1;
        } else if (isControl(*character)) {
            shown += replacement;
        } else {
            shown.append(path.substr(start, pos - start));
        }
    }
    return shown;
}

}  // namespace

void Console::pictureStatus(const PictureName& file, bool unsaved) {
    host_.pictureStatus(file.hostPath ? shownPath(file.text) : host::utf8FromCp437(file.text),
                        unsaved);
}

}  // namespace console
