// Telling a tap, a drag and a long press apart.
#include "host/pointer/touch_gesture.h"

#include <cstdlib>

namespace host::pointer {

void TouchGesture::down(std::int64_t finger, int x, int y, Clock::time_point at) {
    if (state_ != State::none) {
        return;  // a second finger
    }
    finger_ = finger;
    // The finger is recorded before this check, so an outside finger still holds the gesture until
    // it lifts, and others cannot start one meanwhile.
    if (x < 0 || y < 0 || x >= screenWidth || y >= screenHeight) {
        state_ = State::ignored;  // outside the picture: this finger does nothing
        return;
    }
    state_ = State::undecided;
    downX_ = x;
    downY_ = y;
    downAt_ = at;
}

void TouchGesture::move(std::int64_t finger, int x, int y, Clock::time_point at) {
    if (!ours(finger)) {
        return;
    }
    // The deadline is settled before the move is judged: a finger still until 520 ms and then
    // dragged erases, even when no timed wait called expire first.
    expire(at);
    switch (state_) {
    case State::undecided:
        // From (100, 50), a move to (102, 48) is still undecided, while (103, 50) starts a drag.
        if (std::abs(x - downX_) <= stillPixels && std::abs(y - downY_) <= stillPixels) {
            return;
        }
        state_ = State::painting;
        // The stroke starts where the finger went down, so the cells between there and here are
        // painted too.
        pointer_.down(Action::paint, downX_, downY_);
        pointer_.move(x, y);
        break;
    case State::painting:
    case State::erasing:
        pointer_.move(x, y);
        break;
    case State::none:
    case State::ignored:
        break;
    }
}

void TouchGesture::up(std::int64_t finger, Clock::time_point at) {
    if (!ours(finger)) {
        return;
    }
    // A lift at 500 ms or later thus ends as an erase, not a tap.
    expire(at);
    if (state_ == State::undecided) {
        pointer_.down(Action::paint, downX_, downY_);  // a tap
    }
    state_ = State::none;
}

std::optional<TouchGesture::Clock::time_point> TouchGesture::deadline() const {
    if (state_ != State::undecided) {
        return std::nullopt;
    }
    return downAt_ + longPress;
}

void TouchGesture::expire(Clock::time_point now) {
    // Leaving undecided here makes the erase go out once, however often this is called.
    if (state_ == State::undecided && now >= downAt_ + longPress) {
        state_ = State::erasing;
        pointer_.down(Action::erase, downX_, downY_);
    }
}

}  // namespace host::pointer
