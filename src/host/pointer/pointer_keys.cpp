// A pointer action's keys, from the screen's layout and the editor's state.
// Every rule here is what a user at the keyboard would type; none of them
// needs anything from the editor that its keys cannot reach.
#include "host/pointer/pointer_keys.h"

#include "host/tables/pc_keyboard.h"

#include <cstdlib>

namespace host::pointer {
namespace {

KeyWord word(PcKey key) {
    return *pcKeyWord(key, Modifiers{});
}

void repeatKey(std::vector<KeyWord>& keys, KeyWord key, int times) {
    for (int i = 0; i < times; ++i) {
        keys.push_back(key);
    }
}

// From one number to another with a key for each step up and each down.
void stepKeys(std::vector<KeyWord>& keys, int from, int to, KeyWord up, KeyWord down) {
    repeatKey(keys, to > from ? up : down, std::abs(to - from));
}

// The arrows that move the cursor to a cell: rows first, then columns.
void arrowsTo(std::vector<KeyWord>& keys, const Place& cell, const EditorView& view) {
    stepKeys(keys, view.row, cell.row, word(PcKey::down), word(PcKey::up));
    stepKeys(keys, view.col, cell.col, word(PcKey::right), word(PcKey::left));
}

void cellKeys(std::vector<KeyWord>& keys, Action action, const Place& cell,
              const EditorView& view) {
    arrowsTo(keys, cell, view);
    // The editor compares the float with the colour exactly, so a loaded
    // 2.5 does not hold colour 2 and 15.4 does not hold 15.
    const float value = view.cells[cell.row][cell.col];
    const bool holdsColour = value == static_cast<float>(view.colour);
    const KeyWord space = word(PcKey::space);
    switch (action) {
    case Action::paint:
        if (!holdsColour) {
            keys.push_back(space);
        }
        break;
    case Action::erase:
        // Space sets a cell to the colour when it holds anything else, and
        // clears it when it holds the colour.
        if (holdsColour) {
            keys.push_back(space);
        } else if (value != 0) {
            keys.push_back(space);
            keys.push_back(space);
        }
        break;
    case Action::pick:
        keys.push_back(word(PcKey::enter));
        break;
    }
}

void labelKeys(std::vector<KeyWord>& keys, int entry, const EditorView& view) {
    if (view.wait == Wait::editMode) {
        // The menu opens on the entry it remembers.
        keys.push_back(word(PcKey::escape));
    } else if (entry == view.choice) {
        keys.push_back(word(PcKey::space));  // a second press runs it
        return;
    }
    stepKeys(keys, view.choice, entry, word(PcKey::down), word(PcKey::up));
}

}  // namespace

Place placeAt(int x, int y) {
    Place place;
    if (x < 0 || y < 0 || x >= screenWidth || y >= screenHeight) {
        return place;
    }
    if (x >= 72 && x <= 231 && y >= 16 && y <= 175) {
        place.kind = Place::Kind::cell;
        place.row = y / 8 - 1;
        place.col = x / 8 - 8;
    } else if (x >= 3 && x <= 22 && y >= 24 && y <= 43) {
        place.kind = Place::Kind::cell;
        place.row = y - 23;
        place.col = x - 2;
    } else if (x >= 1 && x <= 247 && y >= 1 && y <= 4) {
        place.kind = Place::Kind::strip;
        place.colour = x;
    } else if (x >= 8 && x <= 55 && y >= 144 && y <= 175) {
        place.kind = Place::Kind::label;
        place.entry = y / 8 - 17;
    }
    return place;
}

std::vector<KeyWord> pressKeys(Action action, const Place& place, const EditorView& view) {
    std::vector<KeyWord> keys;
    if (view.wait != Wait::editMode && view.wait != Wait::menuMode) {
        return keys;
    }
    const bool onCell = place.kind == Place::Kind::cell;
    const bool paintsOff = action == Action::paint &&
                           (place.kind == Place::Kind::strip || place.kind == Place::Kind::label);
    if (!onCell && !paintsOff) {
        return keys;
    }
    if (place.kind == Place::Kind::label) {
        labelKeys(keys, place.entry, view);
        return keys;
    }
    // A cell or the strip belongs to edit mode: leave the menu first.
    if (view.wait == Wait::menuMode) {
        keys.push_back(word(PcKey::escape));
    }
    if (onCell) {
        cellKeys(keys, action, place, view);
    } else {
        stepKeys(keys, view.colour, place.colour, characterKeyWord('+'), characterKeyWord('-'));
    }
    return keys;
}

std::vector<KeyWord> wheelKeys(bool away, const EditorView& view) {
    switch (view.wait) {
    case Wait::editMode:
        return {characterKeyWord(away ? '+' : '-')};
    case Wait::menuMode:
        return {word(away ? PcKey::up : PcKey::down)};
    default:
        return {};
    }
}

}  // namespace host::pointer
