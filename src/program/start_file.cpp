// Choosing how a path from the command line is opened. The typed way is the
// menu's own, so it is taken wherever it reaches the same file; a path that
// only the system can name is handed to the file channel as it stands.
#include "program/start_file.h"

#include "console/files/file_names.h"
#include "console/line_input/line_editor.h"
#include "host/tables/cp437.h"

#include <optional>

namespace host {

console::PictureName startPictureName(const std::string& path) {
    if (path.empty()) {
        return {path, false};
    }
    const std::optional<std::string> typed = cp437FromUtf8(path);
    if (typed && typed->size() <= console::maxLineLength) {
        const console::HostPath mapped = console::hostPathFromName(*typed);
        if (mapped.error == 0 && mapped.path == path) {
            return {*typed, false};
        }
    }
    return {path, true};
}

}  // namespace host
