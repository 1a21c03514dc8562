// A host's pointer input, turned into keys one step at a time. Every host
// (the window, the play host's key scripts, the page) hands its pointer
// events over as they come, and asks for keys only where the program waits
// for a key and has none queued. Each step, one press, one cell of a drag
// or one notch of the wheel, is worked out then, from the state that the
// editor is in at that wait (pointer_keys.h), so what a step types always
// fits what the keys before it did.
//
// Pure: no input, no output, no clock. The API for a host:
//   down(action, x, y)  a button, a finger or a tool goes down at screen
//                       pixel (x, y): a new stroke;
//   move(x, y)          the stroke goes on to (x, y) (any x, y: off the
//                       screen is off every area);
//   wheel(notches)      notches away from the user, negative towards;
//   pending()           is a step still to be typed?
//   nextKeys(view)      at a key wait with no key queued: the keys of the
//                       next step that types any (steps that type nothing
//                       are passed on the way); empty when none is left.
//   clear()             forgets everything not yet typed.
// Screen pixels are 0 to 319 and 0 to 199; a host maps its own coordinates
// (a scaled, letterboxed window, a canvas) back to them first.
#pragma once

#include "host/pointer/pointer_keys.h"

#include <deque>
#include <optional>
#include <vector>

namespace host::pointer {

struct Cell {
    int row = 0;
    int col = 0;
    friend constexpr bool operator==(Cell, Cell) = default;
};

// The cells that a drag passes through from one sample's cell to the next
// one's, without gaps: n = max(|r1 - r0|, |c1 - c0|) of them, cell i (1 to
// n) being (r0 + round(i(r1 - r0)/n), c0 + round(i(c1 - c0)/n)) with halves
// rounded away from zero. The first cell, from, is not among them.
int lineSteps(Cell from, Cell to);
Cell lineCell(Cell from, Cell to, int step);

// One pointer event from a host.
struct PointerInput {
    enum class Kind { down, move, wheel };
    Kind kind = Kind::down;
    Action action = Action::paint;  // for down
    int x = 0;
    int y = 0;
    int notches = 0;  // for wheel
};

class PointerTranslator {
public:
    void down(Action action, int x, int y) { take({PointerInput::Kind::down, action, x, y, 0}); }
    void move(int x, int y) { take({PointerInput::Kind::move, Action::paint, x, y, 0}); }
    void wheel(int notches) { take({PointerInput::Kind::wheel, Action::paint, 0, 0, notches}); }
    void take(const PointerInput& input);

    bool pending() const { return !inputs_.empty() || stepsLeft() > 0; }
    std::vector<KeyWord> nextKeys(const EditorView& view);
    void clear();

private:
    // Steps still to come from the input being walked.
    int stepsLeft() const { return steps_ - step_ + (press_ ? 1 : 0) + wheelLeft_; }
    // Starts walking the next input.
    void begin(const PointerInput& input);
    // Where the stroke goes on to a screen pixel.
    void continueTo(int x, int y);

    std::deque<PointerInput> inputs_;
    // The stroke: its action, and the cell of its last sample when that
    // sample fell on a cell (the line goes on from there).
    bool inStroke_ = false;
    Action action_ = Action::paint;
    std::optional<Cell> last_;
    // The input being walked: a press somewhere, a line of cells, notches.
    std::optional<Place> press_;
    Cell from_;
    Cell to_;
    int step_ = 0;
    int steps_ = 0;
    int wheelLeft_ = 0;
    bool wheelAway_ = true;
};

}  // namespace host::pointer
