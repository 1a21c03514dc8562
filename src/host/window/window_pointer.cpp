// The mouse, the wheel and fingers in the window, as the keys they stand
// for. Events are mapped back through the window's scale, aspect and black
// bars to the picture's pixels and handed to the pointer translation, which
// types the keys of one step only where the program waits for a key with
// none queued. A press on the black bars does nothing; a drag that leaves
// the picture breaks its line there. While the help shows, a press only
// hides it.
#include "host/window/window_display.h"
#include "host/window/window_host.h"

#include <SDL.h>

namespace host::window {

pointer::EditorView WindowHost::editorView() const {
    return view_ ? view_() : pointer::EditorView{};
}

void WindowHost::pointerPressed(int button, int x, int y) {
    if (!display_) {
        return;
    }
    if (display_->helpShown()) {
        display_->showHelp(false);
        return;
    }
    const std::optional<PicturePixel> at = display_->pictureAt(x, y);
    if (!at) {
        return;  // the black bars
    }
    pointer::Action action = pointer::Action::paint;
    switch (button) {
    case SDL_BUTTON_LEFT:
        if ((SDL_GetModState() & KMOD_ALT) != 0) {
            action = pointer::Action::pick;
        }
        break;
    case SDL_BUTTON_RIGHT:
        action = pointer::Action::erase;
        break;
    case SDL_BUTTON_MIDDLE:
        action = pointer::Action::pick;
        break;
    default:
        return;
    }
    strokeButton_ = button;
    notePointerInput();
    pointer_.down(action, at->x, at->y);
}

void WindowHost::pointerMoved(int buttons, int x, int y) {
    if (!display_ || strokeButton_ == 0 || (buttons & SDL_BUTTON(strokeButton_)) == 0) {
        return;
    }
    const std::optional<PicturePixel> at = display_->pictureAt(x, y);
    notePointerInput();
    // Off the picture is off every area.
    pointer_.move(at ? at->x : -1, at ? at->y : -1);
}

void WindowHost::pointerReleased(int button) {
    if (button == strokeButton_) {
        strokeButton_ = 0;
    }
}

void WindowHost::wheelTurned(int notches, int x, int y) {
    if (display_ && !display_->helpShown() && notches != 0 && display_->pictureAt(x, y)) {
        notePointerInput();
        pointer_.wheel(notches);
    }
}

void WindowHost::fingerDown(std::int64_t finger, float x, float y) {
    if (!display_) {
        return;
    }
    if (display_->helpShown()) {
        display_->showHelp(false);
        return;
    }
    const std::optional<PicturePixel> at = display_->pictureAtFraction(x, y);
    notePointerInput();
    touch_.down(finger, at ? at->x : -1, at ? at->y : -1, std::chrono::steady_clock::now());
}

void WindowHost::fingerMoved(std::int64_t finger, float x, float y) {
    if (!display_) {
        return;
    }
    const std::optional<PicturePixel> at = display_->pictureAtFraction(x, y);
    notePointerInput();
    touch_.move(finger, at ? at->x : -1, at ? at->y : -1, std::chrono::steady_clock::now());
}

void WindowHost::fingerUp(std::int64_t finger) {
    notePointerInput();
    touch_.up(finger, std::chrono::steady_clock::now());
}

void WindowHost::notePointerInput() {
    // A pointer action that starts anew comes after every key queued now.
    if (!pointer_.pending()) {
        aheadOfPointer_ = keys_.size();
    }
}

void WindowHost::typePointerStep() {
    notePointerInput();
    touch_.expire(std::chrono::steady_clock::now());
    if (aheadOfPointer_ > 0 || !pointer_.pending()) {
        return;
    }
    // Its keys go before the keys typed after it.
    const std::vector<KeyWord> keys = pointer_.nextKeys(editorView());
    keys_.insert(keys_.begin(), keys.begin(), keys.end());
    aheadOfPointer_ = keys.size();
}

bool WindowHost::helpTakesF1() const {
    // A help still shown when the run ends (over its report) is hidden by
    // F1 as ever; only then is F1 the end's key.
    return display_ && view_ &&
           (display_->helpShown() || editorView().wait != pointer::Wait::endOfRun);
}

void WindowHost::toggleHelp() {
    display_->showHelp(!display_->helpShown());
    if (trace_) {
        trace("help", display_->helpShown() ? "shown" : "hidden");
    }
}

}  // namespace host::window
