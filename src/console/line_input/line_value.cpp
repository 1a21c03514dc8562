// The value of a typed line. Quotes let a value keep its blanks and commas;
// without them the first comma ends the value and trailing blanks go.
#include "console/line_input/line_value.h"

namespace console {

namespace {

// Only the blank is trimmed from the end of an unquoted value; tabs and
// line feeds are skipped at the start and after a closing quote alone.
bool isSkipped(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

std::size_t skipBlanks(std::string_view line, std::size_t from) {
    while (from < line.size() && isSkipped(line[from])) {
        ++from;
    }
    return from;
}

}  // namespace

std::optional<std::string> convertLine(std::string_view line) {
    const std::size_t start = skipBlanks(line, 0);
    if (start < line.size() && line[start] == '"') {
        const std::size_t close = line.find('"', start + 1);
        if (close == std::string_view::npos) {
            // No closing quote: the value runs to the end of the line.
            return std::string(line.substr(start + 1));
        }
        if (skipBlanks(line, close + 1) != line.size()) {
            return std::nullopt;
        }
        return std::string(line.substr(start + 1, close - start - 1));
    }

    const std::size_t comma = line.find(',', start);
    if (comma != std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view value = line.substr(start);
    while (!value.empty() && value.back() == ' ') {
        value.remove_suffix(1);
    }
    return std::string(value);
}

}  // namespace console
