// printNumber: the panels' numbers reach the screen in their print form, the
// number text and one blank, handed over as one item so that the screen's
// fit rule moves the whole form, blank included, to the next row.
#include "console/screen/print_number.h"

#include "console/numbers/number_text.h"

namespace console {
namespace {

void printForm(Screen& screen, NumberText text, bool lineEnd) {
    // A number text is at most 13 characters, so the blank always fits.
    text.chars[text.length++] = ' ';
    screen.printText(text.view(), lineEnd);
}

}  // namespace

void printNumber(Screen& screen, float value, bool lineEnd) {
    printForm(screen, formatNumber(value), lineEnd);
}

void printNumber(Screen& screen, std::int16_t value, bool lineEnd) {
    printForm(screen, formatNumber(value), lineEnd);
}

}  // namespace console
