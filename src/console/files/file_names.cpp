// Checking and mapping typed file names. The forbidden characters are those
// that a PC file name can never hold; they are refused here even though this
// host's file system would take most of them, so that a name gives the same
// answer wherever the program runs.
#include "console/files/file_names.h"

#include "console/run/run_errors.h"
#include "host/tables/cp437.h"

namespace console {

namespace {

constexpr std::string_view forbidden = "*?\"+,:;<=>[]|";

bool isDriveLetter(char character) {
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
}

bool isForbidden(char character) {
    return static_cast<unsigned char>(character) < 32 ||
           forbidden.find(character) != std::string_view::npos;
}

std::string_view withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

}  // namespace

HostPath hostPathFromName(std::string_view name) {
    if (name.empty()) {
        return {{}, error::badFileNameOrNumber};
    }
    const bool drive = name.size() >= 2 && name[1] == ':' && isDriveLetter(name[0]);
    for (std::size_t index = 0; index < name.size(); ++index) {
        if (drive && index == 1) {
            continue;
        }
        if (isForbidden(name[index])) {
            return {{}, error::badFileName};
        }
    }
    if (drive) {
        // No drive letter names anything on this host, so the drive's
        // current directory, and the root after "X:\", cannot be found.
        return {{}, error::deviceUnavailable};
    }
    std::string separated(name);
    for (char& character : separated) {
        if (character == '\\') {
            character = '/';
        }
    }
    return {host::utf8FromCp437(separated), 0};
}

std::string parentDirectory(std::string_view path) {
    path = withoutTrailingSlashes(path);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return ".";
    }
    std::string_view parent = withoutTrailingSlashes(path.substr(0, slash));
    if (parent.empty()) {
        return "/";
    }
    return std::string(parent);
}

std::string lastPart(std::string_view path) {
    path = withoutTrailingSlashes(path);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return std::string(path);
    }
    return std::string(path.substr(slash + 1));
}

bool endsWithSlash(std::string_view path) {
    return !path.empty() && path.back() == '/';
}

}  // namespace console
