// A finger's gestures: a tap paints, a move paints along, half a second
// still erases (and erases along from there), a finger outside the picture
// and a second finger do nothing; the deadline is what the host waits for.
#include "host/pointer/touch_gesture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace host::pointer;
using namespace std::chrono_literals;
using Clock = TouchGesture::Clock;

// What the gesture handed on: the keys of every step, each worked out for
// an empty grid with the cursor at (1, 1) and colour 15 (the view is not
// moved on between steps, so each step's arrows start from (1, 1)).
int stepsTyped(PointerTranslator& pointer, std::vector<std::vector<host::KeyWord>>& steps) {
    EditorView view;
    view.wait = Wait::editMode;
    for (std::vector<host::KeyWord> keys; !(keys = pointer.nextKeys(view)).empty();) {
        steps.push_back(keys);
    }
    return static_cast<int>(steps.size());
}

const host::KeyWord space{' ', 57};
const host::KeyWord right{224, 77};

TEST(TouchGesture, ATapPaintsWhenTheFingerLifts) {
    PointerTranslator pointer;
    TouchGesture touch(pointer);
    const Clock::time_point t0{};
    touch.down(1, 72, 16, t0);
    EXPECT_FALSE(pointer.pending());  // a tap or a long press: not known yet
    ASSERT_TRUE(touch.deadline());
    EXPECT_EQ(*touch.deadline(), t0 + longPress);
    touch.move(1, 74, 18, t0 + 100ms);  // still, within two pixels
    touch.up(1, t0 + 200ms);
    EXPECT_FALSE(touch.deadline());
    std::vector<std::vector<host::KeyWord>> steps;
    ASSERT_EQ(stepsTyped(pointer, steps), 1);
    EXPECT_EQ(steps[0], std::vector<host::KeyWord>{space});
}

TEST(TouchGesture, AMoveBeforeTheDeadlineDragsPaintFromWhereItWentDown) {
    PointerTranslator pointer;
    TouchGesture touch(pointer);
    const Clock::time_point t0{};
    touch.down(1, 72, 16, t0);
    touch.move(1, 75, 16, t0 + 50ms);  // three pixels: no longer still
    touch.move(1, 88, 16, t0 + 900ms);
    EXPECT_FALSE(touch.deadline());
    touch.expire(t0 + 2s);  // too late to become an erase
    touch.up(1, t0 + 2s);
    std::vector<std::vector<host::KeyWord>> steps;
    ASSERT_EQ(stepsTyped(pointer, steps), 3);  // (1, 1), (1, 2), (1, 3)
    EXPECT_EQ(steps[0], std::vector<host::KeyWord>{space});
    EXPECT_EQ(steps[2], (std::vector<host::KeyWord>{right, right, space}));
}

TEST(TouchGesture, HalfASecondStillErasesAndThenErasesAlong) {
    PointerTranslator pointer;
    TouchGesture touch(pointer);
    const Clock::time_point t0{};
    touch.down(1, 80, 16, t0);
    touch.expire(t0 + longPress - 1ms);
    EXPECT_FALSE(pointer.pending());
    touch.expire(t0 + longPress);
    EXPECT_TRUE(pointer.pending());
    EXPECT_FALSE(touch.deadline());
    touch.move(1, 96, 16, t0 + 1s);
    touch.up(1, t0 + 1s);
    // Erasing an empty grid moves the cursor and types no Space: (1, 2),
    // then (1, 3) and (1, 4) along the drag, by arrows alone.
    std::vector<std::vector<host::KeyWord>> steps;
    ASSERT_EQ(stepsTyped(pointer, steps), 3);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i], std::vector<host::KeyWord>(i + 1, right));
    }
}

TEST(TouchGesture, ALiftAfterTheDeadlineWithoutALookStillErases) {
    // The host may see the lift before it looked at the clock.
    PointerTranslator pointer;
    TouchGesture touch(pointer);
    const Clock::time_point t0{};
    touch.down(1, 80, 16, t0);
    touch.up(1, t0 + 700ms);
    std::vector<std::vector<host::KeyWord>> steps;
    ASSERT_EQ(stepsTyped(pointer, steps), 1);
    EXPECT_EQ(steps[0], std::vector<host::KeyWord>{right});  // erase on 0: the arrow alone
}

TEST(TouchGesture, OutsideThePictureAndSecondFingersDoNothing) {
    PointerTranslator pointer;
    TouchGesture touch(pointer);
    const Clock::time_point t0{};
    touch.down(1, -1, -1, t0);  // on the black bars
    touch.move(1, 72, 16, t0 + 10ms);
    touch.down(2, 72, 16, t0 + 20ms);  // a second finger meanwhile
    touch.up(2, t0 + 30ms);
    touch.up(1, t0 + 40ms);
    EXPECT_FALSE(touch.deadline());
    EXPECT_FALSE(pointer.pending());
    // The next finger counts again.
    touch.down(3, 72, 16, t0 + 1s);
    touch.down(4, 80, 16, t0 + 1s);
    touch.up(4, t0 + 1s);
    touch.up(3, t0 + 1100ms);
    std::vector<std::vector<host::KeyWord>> steps;
    ASSERT_EQ(stepsTyped(pointer, steps), 1);
    EXPECT_EQ(steps[0], std::vector<host::KeyWord>{space});
}

}  // namespace
