// Walking a host's pointer events step by step. A drag is a line of cells
// between each two samples that both fall on cells, so a fast drag with
// samples far apart paints the same cells as a slow one; a sample off the
// cells breaks the line, and the drag starts again where it comes back.
#include "host/pointer/pointer_translator.h"

#include <algorithm>
#include <cstdlib>

namespace host::pointer {
namespace {

// numerator / denominator (denominator > 0), halves away from zero.
int roundedQuotient(int numerator, int denominator) {
    const int magnitude = (2 * std::abs(numerator) + denominator) / (2 * denominator);
    return numerator < 0 ? -magnitude : magnitude;
}

}  // namespace

int lineSteps(Cell from, Cell to) {
    return std::max(std::abs(to.row - from.row), std::abs(to.col - from.col));
}

Cell lineCell(Cell from, Cell to, int step) {
    const int n = lineSteps(from, to);
    if (n == 0) {
        return from;
    }
    return {from.row + roundedQuotient(step * (to.row - from.row), n),
            from.col + roundedQuotient(step * (to.col - from.col), n)};
}

void PointerTranslator::take(const PointerInput& input) {
    inputs_.push_back(input);
}

void PointerTranslator::clear() {
    inputs_.clear();
    inStroke_ = false;
    last_.reset();
    press_.reset();
    step_ = steps_ = 0;
    wheelLeft_ = 0;
}

void PointerTranslator::begin(const PointerInput& input) {
    switch (input.kind) {
    case PointerInput::Kind::down:
        inStroke_ = true;
        action_ = input.action;
        last_.reset();
        if (const Place place = placeAt(input.x, input.y); place.kind == Place::Kind::cell) {
            continueTo(input.x, input.y);
        } else {
            press_ = place;  // a press off the cells: the strip, a label, nothing
        }
        break;
    case PointerInput::Kind::move:
        // A pick takes one colour at its press; a drag is for painting and
        // erasing.
        if (inStroke_ && action_ != Action::pick) {
            continueTo(input.x, input.y);
        }
        break;
    case PointerInput::Kind::wheel:
        wheelAway_ = input.notches > 0;
        wheelLeft_ = std::abs(input.notches);
        break;
    }
}

void PointerTranslator::continueTo(int x, int y) {
    const Place place = placeAt(x, y);
    if (place.kind != Place::Kind::cell) {
        last_.reset();
        return;
    }
    const Cell cell{place.row, place.col};
    if (last_) {
        from_ = *last_;
        to_ = cell;
        step_ = 0;
        steps_ = lineSteps(from_, to_);
    } else {
        // The first sample on a cell: the cell itself.
        from_ = to_ = cell;
        step_ = -1;
        steps_ = 0;
    }
    last_ = cell;
}

std::vector<KeyWord> PointerTranslator::nextKeys(const EditorView& view) {
    for (;;) {
        if (stepsLeft() == 0) {
            if (inputs_.empty()) {
                return {};
            }
            const PointerInput input = inputs_.front();
            inputs_.pop_front();
            begin(input);
            continue;
        }
        std::vector<KeyWord> keys;
        if (press_) {
            keys = pressKeys(action_, *press_, view);
            press_.reset();
        } else if (wheelLeft_ > 0) {
            --wheelLeft_;
            keys = wheelKeys(wheelAway_, view);
        } else {
            ++step_;
            const Cell cell = lineCell(from_, to_, std::max(step_, 0));
            Place place;
            place.kind = Place::Kind::cell;
            place.row = cell.row;
            place.col = cell.col;
            keys = pressKeys(action_, place, view);
        }
        if (!keys.empty()) {
            return keys;
        }
    }
}

}  // namespace host::pointer
