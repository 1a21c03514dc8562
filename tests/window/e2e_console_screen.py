#!/usr/bin/env python3
# The screen that the window should show once the program's console output
# (a fatal report, "*Break*", "Hit any key to return to system") has been
# drawn on it. The play host sends console output to standard output and
# leaves the screen alone, so its snapshot at the end of a run is the
# screen before that output; on it this draws the output the way the
# window host does: like a teletype from the text cursor, in colour 7 on
# 0, wrapping after column 40 and scrolling the whole screen up a text row
# at the bottom.
#
# The glyphs come from the play host too: a snapshot of the file-name
# prompt with the characters typed after it (line input echoes them in
# colour 7 from row 23, column 17, going on at row 24, column 1).
#
# Usage: e2e_console_screen.py chars TEXT_FILE...
#            prints a key-script text token that types every character
#            the files' console output needs
#        e2e_console_screen.py compose BASE_RAW GLYPHS_RAW CHARS_TOKEN ROW COLUMN
#            TEXT_FILE OUT_RAW
#            draws TEXT_FILE's bytes on BASE_RAW from text row ROW, column
#            COLUMN (1-based) and writes OUT_RAW
import sys

WIDTH, HEIGHT = 320, 200
COLUMNS, ROWS, CELL = 40, 25, 8
CONSOLE_COLOUR = 7
# Where the typed characters start: just after "Nome do arquivo:".
TYPED_ROW, TYPED_COLUMN = 23, 17


def printable(data):
    return sorted({b for b in data if b not in (13, 10)})


def chars_token(paths):
    codes = set()
    for path in paths:
        codes.update(printable(open(path, 'rb').read()))
    text = ''.join(chr(c) for c in sorted(codes))
    if '"' in text or '\\' in text or any(ord(c) > 126 for c in text):
        raise SystemExit('console output holds characters this script does not type')
    if len(text) > (COLUMNS - TYPED_COLUMN + 1) + COLUMNS:
        raise SystemExit('too many different characters for two prompt rows')
    return '"' + text + '"'


def cell_position(index):
    """Text row and column of the index-th typed character."""
    column = TYPED_COLUMN + index
    row = TYPED_ROW
    if column > COLUMNS:
        column -= COLUMNS
        row += 1
    return row, column


def read_raw(path):
    data = bytearray(open(path, 'rb').read())
    if len(data) != WIDTH * HEIGHT:
        raise SystemExit(f'{path}: {len(data)} bytes, not {WIDTH * HEIGHT}')
    return data


def glyph_table(glyphs_path, token):
    screen = read_raw(glyphs_path)
    text = token[1:-1]
    table = {}
    for index, char in enumerate(text):
        row, column = cell_position(index)
        cell = []
        for dy in range(CELL):
            start = ((row - 1) * CELL + dy) * WIDTH + (column - 1) * CELL
            pixels = screen[start:start + CELL]
            if any(p not in (0, CONSOLE_COLOUR) for p in pixels):
                raise SystemExit(f'the echo of {char!r} is not in colours 0 and 7')
            cell.append(bytes(pixels))
        table[ord(char)] = cell
    if any(any(line) for line in table.get(32, [b'\0' * CELL])):
        raise SystemExit('the echoed blank is not blank')
    return table


def compose(base_path, glyphs_path, token, row, column, text_path, out_path):
    screen = read_raw(base_path)
    glyphs = glyph_table(glyphs_path, token)
    text = open(text_path, 'rb').read()

    def new_line():
        nonlocal row, column
        column = 1
        if row < ROWS:
            row += 1
        else:
            del screen[:CELL * WIDTH]
            screen.extend(bytes(CELL * WIDTH))

    for code in text:
        if code == 13:
            column = 1
        elif code == 10:
            new_line()
        else:
            if column > COLUMNS:
                new_line()
            glyph = glyphs[code]
            for dy in range(CELL):
                start = ((row - 1) * CELL + dy) * WIDTH + (column - 1) * CELL
                screen[start:start + CELL] = glyph[dy]
            column += 1
    open(out_path, 'wb').write(screen)


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == 'chars':
        print(chars_token(sys.argv[2:]))
        return 0
    if len(sys.argv) == 9 and sys.argv[1] == 'compose':
        base, glyphs, token, row, column, text, out = sys.argv[2:]
        compose(base, glyphs, token, int(row), int(column), text, out)
        return 0
    print('usage: see the comment at the top of e2e_console_screen.py', file=sys.stderr)
    return 2


if __name__ == '__main__':
    sys.exit(main())
