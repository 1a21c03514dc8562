// The editor's variables: the picture, the colour, the cursor, the menu
// entry and the texts. They live for the whole run and only the editor
// writes them.
#pragma once

#include "console/keyboard/key_text.h"

#include <array>
#include <cstdint>
#include <string>

namespace editor {

// 21 x 21 cell values indexed [row][column]; only rows and columns 1 to 20
// are used. A value is a palette index, rounded wherever it is a colour.
using Picture = std::array<std::array<float, 21>, 21>;

// Six characters each, so every label covers text columns 2 to 7.
inline constexpr std::array<const char*, 4> storedLabels{"NOVO  ", "ABRIR ", "SALVAR", "SAIR  "};

struct EditorState {
    Picture cells{};
    std::int16_t colour = 15;
    std::int16_t prevColour = 0;
    float row = 1;
    float col = 1;
    float prevRow = 1;
    float prevCol = 1;
    float choice = 1;
    float prevChoice = 1;
    std::array<std::string, 5> menuLabels{};  // 1-based; entry 0 unused
    console::KeyText keyText;
    std::string fileName;
    float outerIndex = 0;
    float innerIndex = 0;
};

}  // namespace editor
