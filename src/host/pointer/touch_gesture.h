// A finger on a touch screen as the pointer actions it makes. A finger has
// one button, so what it does is told by how it moves: lifted before it
// moves, a tap (paint); moved away, a drag (paint along its path); held
// still for about half a second, an erase (and, moved on from there, an
// erase along its path). Until one of these is clear the finger types
// nothing, and the host waits for the half second by a timed wait on its
// events (deadline()), never by spinning.
//
// Pure: the host passes in the time of each event and the finger's screen
// pixel (off the screen when the finger is outside the picture), and the
// gesture hands the actions on to a PointerTranslator. Only the first
// finger down counts; others that touch while it is down are ignored.
#pragma once

#include "host/pointer/pointer_translator.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace host::pointer {

// How long a finger stays still before it erases.
inline constexpr std::chrono::milliseconds longPress{500};
// A finger that stays within this many screen pixels of where it went
// down, either way, is still.
inline constexpr int stillPixels = 2;

class TouchGesture {
public:
    using Clock = std::chrono::steady_clock;

    explicit TouchGesture(PointerTranslator& pointer) : pointer_(pointer) {}

    // A finger goes down; one outside the picture (off the screen) does
    // nothing, as a press there would.
    void down(std::int64_t finger, int x, int y, Clock::time_point at);
    void move(std::int64_t finger, int x, int y, Clock::time_point at);
    void up(std::int64_t finger, Clock::time_point at);
    // When a still finger becomes an erase, while one is undecided.
    std::optional<Clock::time_point> deadline() const;
    // The clock has moved on: a finger still since its deadline erases.
    void expire(Clock::time_point now);
    // Forgets the finger (the window lost it).
    void reset() { state_ = State::none; }

private:
    enum class State { none, undecided, painting, erasing, ignored };

    bool ours(std::int64_t finger) const { return state_ != State::none && finger == finger_; }

    PointerTranslator& pointer_;
    State state_ = State::none;
    std::int64_t finger_ = 0;
    int downX_ = 0;
    int downY_ = 0;
    Clock::time_point downAt_{};
};

}  // namespace host::pointer
