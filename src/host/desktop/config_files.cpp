/*
 * Picks the configuration folder from two environment values handed in, and cuts a text into
 * trimmed lines by moving views over it, so nothing is copied and a line is valid only while the
 * caller's text is.
 */
#include "host/desktop/config_files.h"

namespace host {

std::string configFolder(const char* configHome, const char* home) {
    // A relative XDG_CONFIG_HOME is to be ignored, as the desktop's rules say.
    if (configHome != nullptr && configHome[0] == '/') {
        return configHome;
    }
    if (home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.config";
    }
    return {};
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view takeLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // Without a further line end the whole rest goes, so a caller's loop until text is empty ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return trimmed(line);
}

}  // namespace host
