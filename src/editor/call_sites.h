// Where each step of the editor stands, for the fatal report: a fixed code
// address per call site, and the line mark (1, 10 or 20) found from the
// table of numbered lines the way the report has always found it.
#pragma once

#include "console/run/run_errors.h"

#include <array>
#include <cstdint>

namespace editor {

// The editor's code segment, as the report prints it.
inline constexpr std::uint16_t codeSegment = 0x1F6A;

struct NumberedLine {
    std::uint16_t position;
    std::uint8_t line;
};

// Line 1 opens the frame, line 10 the key handling of edit mode, line 20
// menu mode's key wait; the start-up steps lie before line 1.
inline constexpr std::array<NumberedLine, 3> numberedLines{{
    {0x0040, 1},
    {0x0310, 10},
    {0x0520, 20},
}};

// The mark of the numbered line with the greatest position before the call
// site; the greater line number wins between equal positions.
constexpr console::CallSite site(std::uint16_t offset) {
    console::CallSite result{0, codeSegment, offset};
    bool found = false;
    std::uint16_t bestPosition = 0;
    for (const NumberedLine& numbered : numberedLines) {
        const bool before = numbered.position < offset;
        const bool better = !found || numbered.position > bestPosition ||
                            (numbered.position == bestPosition && numbered.line > result.lineMark);
        if (before && better) {
            found = true;
            bestPosition = numbered.position;
            result.lineMark = numbered.line;
        }
    }
    return result;
}

}  // namespace editor
