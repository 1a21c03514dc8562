// The screen the page should show once the program's console output (a
// fatal report, "*Break*", "Hit any key to return to system") is drawn on
// it. The play host sends console output to standard output and leaves the
// screen alone, so its snapshot at the end of a run is the screen before
// that output. On it this draws the output as the window and the page do:
// like a teletype from the text cursor, wrapping after column 40, scrolling
// the whole screen up a text row at the bottom.
//
// The glyphs come from the play host too: a snapshot of the file-name
// prompt with the characters typed after it (the echo starts at row 23,
// column 17, just after "Nome do arquivo:", and goes on at row 24).

const width = 320;
const columns = 40;
const rows = 25;
const cell = 8;
const typedRow = 23;
const typedColumn = 17;

// The characters that the texts need, as one text token to type at the
// prompt.
export function glyphToken(...texts) {
  const codes = new Set();
  for (const text of texts) {
    for (const character of text)
      if (character !== '\r' && character !== '\n') codes.add(character);
  }
  const characters = [...codes].sort().join('');
  if (/["\\]/.test(characters) || characters.length > columns - typedColumn + 1 + columns) {
    throw new Error('these characters do not fit the prompt');
  }
  return `"${characters}"`;
}

function cellStart(row, column) {
  return (row - 1) * cell * width + (column - 1) * cell;
}

function glyphTable(glyphScreen, token) {
  const table = new Map();
  [...token.slice(1, -1)].forEach((character, index) => {
    let row = typedRow;
    let column = typedColumn + index;
    if (column > columns) {
      column -= columns;
      row++;
    }
    const lines = [];
    for (let dy = 0; dy < cell; dy++) {
      const start = cellStart(row, column) + dy * width;
      lines.push(glyphScreen.subarray(start, start + cell));
    }
    table.set(character, lines);
  });
  return table;
}

// Draws text on a copy of the raw screen from (row, column), 1-based.
export function drawConsoleText(baseScreen, glyphScreen, token, row, column, text) {
  const screen = Buffer.from(baseScreen);
  const glyphs = glyphTable(glyphScreen, token);
  const newLine = () => {
    column = 1;
    if (row < rows) {
      row++;
    } else {
      screen.copy(screen, 0, cell * width);
      screen.fill(0, (rows - 1) * cell * width);
    }
  };
  for (const character of text) {
    if (character === '\r') {
      column = 1;
    } else if (character === '\n') {
      newLine();
    } else {
      if (column > columns) newLine();
      const glyph = glyphs.get(character);
      for (let dy = 0; dy < cell; dy++) glyph[dy].copy(screen, cellStart(row, column) + dy * width);
      column++;
    }
  }
  return screen;
}
