// How a host gets to read the editor: for the composition roots (main, the
// play run, the page's main) only. The translation of the pointer needs
// the editor's cells, colour, cursor, menu entry and the wait the program
// is in; a host is handed a function that gives them, so the host knows
// nothing of the editor, and the editor and the console services are only
// read, never called or written.
#pragma once

#include "host/pointer/pointer_keys.h"

#include <functional>

namespace console {
class Console;
}
namespace editor {
class Editor;
}

namespace host::pointer {

class EditorWatch {
public:
    EditorWatch(const editor::Editor& editor, const console::Console& console)
        : editor_(editor), console_(console) {}

    // The run has ended: from here on any key wait is the end sequence's.
    void runEnded() { ended_ = true; }

    EditorView view() const;
    EditorViewSource source() const {
        return [this] { return view(); };
    }

private:
    const editor::Editor& editor_;
    const console::Console& console_;
    bool ended_ = false;
};

}  // namespace host::pointer
