// Reading the editor's state for the pointer's keys.
#include "program/editor_watch.h"

#include "console/console.h"
#include "editor/editor.h"

#include <cmath>

namespace host::pointer {

EditorView EditorWatch::view() const {
    const editor::EditorState& state = editor_.state();
    EditorView view;
    view.cells = state.cells;
    view.colour = state.colour;
    // Whole numbers in floats whenever a key wait is reached.
    view.row = static_cast<int>(std::lround(state.row));
    view.col = static_cast<int>(std::lround(state.col));
    view.choice = static_cast<int>(std::lround(state.choice));
    if (ended_) {
        view.wait = Wait::endOfRun;
    } else if (editor_.keyWait() == editor::Editor::KeyWait::editMode) {
        view.wait = Wait::editMode;
    } else if (editor_.keyWait() == editor::Editor::KeyWait::menuMode) {
        view.wait = Wait::menuMode;
    } else if (console_.lineInput.editing()) {
        view.wait = Wait::lineEditor;
    }
    return view;
}

}  // namespace host::pointer
