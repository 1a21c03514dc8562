// The line editor's key table and edit buffer. Control characters are
// split three ways on purpose: some edit, some only sound the bell, and
// some (Ctrl+A, Ctrl+D, Ctrl+O ...) are typed into the line like letters.
#include "console/line_input/line_editor.h"

namespace console {

namespace {

constexpr std::size_t tabWidth = 8;
constexpr std::string_view tabBlanks = "        ";

LineAction characterAction(std::uint8_t code) {
    switch (code) {
    case 13:
        return LineAction::enter;
    case 29:
        return LineAction::left;
    case 28:
        return LineAction::right;
    case 11:
        return LineAction::home;
    case 14:
        return LineAction::end;
    case 2:
        return LineAction::wordLeft;
    case 6:
        return LineAction::wordRight;
    case 5:
        return LineAction::deleteToEnd;
    case 27:
    case 21:
        return LineAction::deleteLine;
    case 10:
        return LineAction::nothing;
    case 3:
        return LineAction::breakKey;
    case 8:
        return LineAction::backspace;
    case 9:
        return LineAction::tab;
    case 18:
        return LineAction::toggleInsert;
    case 20:
        return LineAction::toggleFunctionKeys;
    case 0:
    case 7:
    case 12:
    case 30:
    case 31:
        return LineAction::bell;
    case 253:
        // Never handed out by the keyboard; were it, it would be a key the
        // translation throws away.
        return LineAction::silent;
    default:
        // 1, 4, 15, 16, 17, 19, 22 to 26, 127 and 32 to 255 are text.
        return LineAction::type;
    }
}

LineAction extendedAction(std::uint8_t scan) {
    switch (scan) {
    case 75:
        return LineAction::left;
    case 77:
        return LineAction::right;
    case 71:
        return LineAction::home;
    case 79:
        return LineAction::end;
    case 115:
        return LineAction::wordLeft;
    case 116:
        return LineAction::wordRight;
    case 117:
        return LineAction::deleteToEnd;
    case 82:
        return LineAction::toggleInsert;
    case 83:
        return LineAction::deleteCharacter;
    case 133:  // F11
    case 134:  // F12
        return LineAction::silent;
    default:
        if (scan >= 59 && scan <= 68) {  // F1 to F10
            return LineAction::silent;
        }
        // Up, Down, the Page keys, Ctrl+Home, the shifted function keys,
        // Alt+letter and the rest of the extended keys have no action here.
        return LineAction::bell;
    }
}

}  // namespace

LineAction lineAction(KeyCode key) {
    switch (key.kind) {
    case KeyCode::Kind::character:
        return characterAction(key.value);
    case KeyCode::Kind::extended:
        return extendedAction(key.value);
    case KeyCode::Kind::breakWord:
        return LineAction::breakKey;
    }
    return LineAction::silent;
}

bool LineEditor::type(std::string_view characters) {
    const std::size_t n = characters.size();
    if (insertMode_) {
        if (text_.size() + n > maxLineLength) {
            return false;
        }
        text_.insert(position_, characters);
    } else {
        const std::size_t reach = position_ + n;
        if (reach > maxLineLength) {
            return false;
        }
        if (reach > text_.size()) {
            text_.resize(reach);
        }
        text_.replace(position_, n, characters);
    }
    position_ += n;
    return true;
}

bool LineEditor::apply(LineAction action) {
    switch (action) {
    case LineAction::type:
    case LineAction::silent:
    case LineAction::toggleFunctionKeys:
        return true;
    case LineAction::bell:
        return false;
    case LineAction::backspace:
        backspace();
        return true;
    case LineAction::deleteCharacter:
        if (position_ < text_.size()) {
            text_.erase(position_, 1);
        }
        return true;
    case LineAction::tab:
        return type(tabBlanks.substr(0, tabWidth - position_ % tabWidth));
    case LineAction::toggleInsert:
        insertMode_ = !insertMode_;
        return true;
    default:
        break;
    }

    // Every other key, moves and deletions alike, leaves insert mode off.
    insertMode_ = false;
    switch (action) {
    case LineAction::left:
        if (position_ > 0) {
            --position_;
        }
        return true;
    case LineAction::right:
        if (position_ < text_.size()) {
            ++position_;
            return true;
        }
        return type(" ");
    case LineAction::home:
        position_ = 0;
        return true;
    case LineAction::end:
        position_ = text_.size();
        return true;
    case LineAction::wordLeft:
        moveWordLeft();
        return true;
    case LineAction::wordRight:
        moveWordRight();
        return true;
    case LineAction::deleteToEnd:
        text_.erase(position_);
        return true;
    case LineAction::deleteLine:
        text_.clear();
        position_ = 0;
        return true;
    default:  // enter, nothing, breakKey
        return true;
    }
}

void LineEditor::moveWordLeft() {
    auto word = [this](std::size_t i) {
        return isWordCharacter(static_cast<std::uint8_t>(text_[i]));
    };
    while (position_ > 0 && !word(position_ - 1)) {
        --position_;
    }
    while (position_ > 0 && word(position_ - 1)) {
        --position_;
    }
}

void LineEditor::moveWordRight() {
    auto word = [this](std::size_t i) {
        return isWordCharacter(static_cast<std::uint8_t>(text_[i]));
    };
    while (position_ < text_.size() && word(position_)) {
        ++position_;
    }
    while (position_ < text_.size() && !word(position_)) {
        ++position_;
    }
}

void LineEditor::backspace() {
    if (position_ > 0) {
        --position_;
        text_.erase(position_, 1);
    } else if (!text_.empty()) {
        // At the start of the line Backspace takes the character under the
        // cursor instead, like Delete.
        text_.erase(0, 1);
    }
}

}  // namespace console
