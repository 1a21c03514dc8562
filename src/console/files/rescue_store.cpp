// Rescue files appear whole under a name of their own and are never written
// over anything, not even an earlier rescue: the name holds the process
// number, and a name that is taken all the same gets a number of its own.
//
// How a picture left is kept in the name rather than in a second file or
// an index: the file stays byte for byte what a save writes, it can be
// copied, opened or deleted by hand without losing its story, and runs that
// end at the same moment share nothing they would have to lock.
#include "console/files/rescue_store.h"

#include "console/files/file_system.h"
#include "console/files/new_file.h"
#include "console/run/run_errors.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace console {

namespace fs = file_system;

namespace {

constexpr std::string_view namePrefix = "picture-";
constexpr std::string_view nameSuffix = ".txt";
constexpr std::string_view errorWord = "error";
// "YYYY-MM-DD-HHMMSS"
constexpr std::size_t stampLength = 17;
// Fatal conditions that carry no error number but have a report of their
// own.
constexpr std::string_view numberlessReports[] = {"String space corrupt", "Out of stack space"};

struct Word {
    Departure how;
    std::string_view inName;
    std::string_view listed;
};

constexpr Word words[] = {
    {Departure::quit, "quit", "quit"},
    {Departure::newPicture, "new", "new picture"},
    {Departure::open, "open", "open"},
    {Departure::breakRequest, "break", "break"},
    {Departure::windowClosed, "closed", "window closed"},
    {Departure::signal, "signal", "signal"},
    {Departure::displayLost, "display-lost", "display lost"},
    {Departure::recovered, "recovered", "recovered after a crash"},
};

// Letters and digits in lower case, every other run of characters one "-".
std::string nameWord(std::string_view text) {
    std::string word;
    bool gap = false;
    for (const char c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        const bool capital = c >= 'A' && c <= 'Z';
        if (letter || capital) {
            if (gap && !word.empty()) {
                word += '-';
            }
            word += capital ? static_cast<char>(c - 'A' + 'a') : c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return word;
}

// The report's text back from its word in a name.
std::string reportFromWord(std::string_view word) {
    for (int number = 1; number <= 255; ++number) {
        if (nameWord(errorMessage(number)) == word) {
            return std::string(errorMessage(number));
        }
    }
    for (const std::string_view report : numberlessReports) {
        if (nameWord(report) == word) {
            return std::string(report);
        }
    }
    std::string text(word);
    std::replace(text.begin(), text.end(), '-', ' ');
    return text;
}

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// How a picture left, from its rescue file's name; empty for a name that
// does not say (the rescue files of earlier versions).
std::string howFromName(std::string_view name) {
    name.remove_prefix(namePrefix.size());
    name.remove_suffix(nameSuffix.size());
    if (name.size() <= stampLength + 1 || name[stampLength] != '-') {
        return {};
    }
    name.remove_prefix(stampLength + 1);
    // The process number, then perhaps the number of a taken name.
    for (int part = 0; part < 2; ++part) {
        const std::size_t dash = name.find('-');
        if (dash == std::string_view::npos || !allDigits(name.substr(0, dash))) {
            break;
        }
        name.remove_prefix(dash + 1);
    }
    for (const Word& word : words) {
        if (name == word.inName) {
            return std::string(word.listed);
        }
    }
    if (name == errorWord) {
        return "error";
    }
    if (name.starts_with(errorWord) && name.size() > errorWord.size() &&
        name[errorWord.size()] == '-') {
        return reportFromWord(name.substr(errorWord.size() + 1));
    }
    return {};
}

bool isRescueName(std::string_view name) {
    return name.size() > namePrefix.size() + nameSuffix.size() && name.starts_with(namePrefix) &&
           name.ends_with(nameSuffix);
}

std::string homeFromPasswordDatabase(std::string& problem) {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    int code = 0;
    while ((code = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found)) ==
           ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        problem =
            "neither XDG_STATE_HOME nor HOME is set, and the password database gives no "
            "home folder for user " +
            std::to_string(::geteuid());
        return {};
    }
    return found->pw_dir;
}

std::string failed(const std::string& where, int code) {
    return "zebo: the unsaved picture could not be kept in " + where + ": " + std::strerror(code);
}

}  // namespace

StoreFolder rescueFolder() {
    // A relative XDG_STATE_HOME is no value at all, as the XDG rules say.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        return {std::string(state) + "/zebo", {}};
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return {std::string(home) + "/.local/state/zebo", {}};
    }
    StoreFolder folder;
    const std::string passwordHome = homeFromPasswordDatabase(folder.problem);
    if (!passwordHome.empty()) {
        folder.path = passwordHome + "/.local/state/zebo";
    }
    return folder;
}

std::string makeRescueFolder(const std::string& path) {
    // Each missing part is made private: the state folders hold the user's
    // own data, not other users'.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return "cannot make " + part + ": " + std::strerror(errno);
        }
        if (slash == std::string::npos) {
            return {};
        }
    }
}

std::string rescueFileName(std::time_t when, long process, int number, Departure how,
                           std::string_view report) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about
    // "-" + std::to_string(...) in optimised builds.
    std::string name = std::string(namePrefix) + stamp;
    name += '-';
    name += std::to_string(process);
    if (number > 0) {
        name += '-';
        name += std::to_string(number);
    }
    name += '-';
    if (how == Departure::fatal) {
        const std::string word = nameWord(report);
        name += errorWord;
        if (!word.empty()) {
            name += '-';
            name += word;
        }
    } else {
        for (const Word& word : words) {
            if (word.how == how) {
                name += word.inName;
            }
        }
    }
    return name;
}

int placeRescue(std::time_t when, long process, Departure how, std::string_view report,
                std::string& name, const std::function<int(const std::string&)>& place) {
    int code = EEXIST;
    for (int number = 0; code == EEXIST && number < 100000; ++number) {
        name = rescueFileName(when, process, number, how, report) + std::string(nameSuffix);
        code = place(name);
    }
    return code;
}

RescueResult storeRescue(std::string_view contents, Departure how, std::string_view report) {
    const StoreFolder where = rescueFolder();
    if (where.path.empty()) {
        return {std::nullopt, "zebo: the unsaved picture could not be kept: " + where.problem};
    }
    if (const std::string problem = makeRescueFolder(where.path); !problem.empty()) {
        return {std::nullopt, "zebo: the unsaved picture could not be kept: " + problem};
    }
    fs::Descriptor folder(::open(where.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) {
        return {std::nullopt, failed(where.path, errno)};
    }
    fs::removeStaleTemporaries(folder.get());
    int code = 0;
    fs::NewFile file = fs::NewFile::create(folder.get(), 0600, code);
    if (!file.valid()) {
        return {std::nullopt, failed(where.path, code)};
    }
    // Private whatever the umask or the folder's default ACL would give. A
    // sync that only ever got interrupted still leaves the picture written:
    // better kept unsynced than not kept.
    if (::fchmod(file.get(), 0600) != 0 || (code = fs::writeAll(file.get(), contents)) != 0 ||
        ((code = fs::syncFile(file.get())) != 0 && code != EINTR)) {
        return {std::nullopt, failed(where.path, code != 0 ? code : errno)};
    }
    std::string name;
    code = placeRescue(std::time(nullptr), static_cast<long>(::getpid()), how, report, name,
                       [&](const std::string& tried) { return file.linkAs(folder.get(), tried); });
    if (code != 0) {
        return {std::nullopt, failed(where.path, code)};
    }
    (void)file.close();
    (void)fs::syncFile(folder.get());
    pruneRescued(where.path);
    const std::string path = where.path + "/" + name;
    return {path, "zebo: the unsaved picture was kept in " + path};
}

namespace {

// The rescue files in the folder, newest first, without how they left:
// the pruning needs no more.
std::vector<RescuedPicture> rescueFiles(const std::string& folder) {
    std::vector<RescuedPicture> pictures;
    DIR* entries = ::opendir(folder.c_str());
    if (entries == nullptr) {
        return pictures;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        struct stat info {};
        if (!isRescueName(name) ||
            ::fstatat(::dirfd(entries), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode)) {
            continue;
        }
        pictures.push_back({folder + "/" + name, info.st_mtim, {}});
    }
    ::closedir(entries);
    std::sort(pictures.begin(), pictures.end(), [](const auto& a, const auto& b) {
        if (a.when.tv_sec != b.when.tv_sec) {
            return a.when.tv_sec > b.when.tv_sec;
        }
        if (a.when.tv_nsec != b.when.tv_nsec) {
            return a.when.tv_nsec > b.when.tv_nsec;
        }
        return a.path > b.path;
    });
    return pictures;
}

}  // namespace

std::vector<RescuedPicture> listRescued(const std::string& folder) {
    std::vector<RescuedPicture> pictures = rescueFiles(folder);
    for (RescuedPicture& picture : pictures) {
        picture.how = howFromName(std::string_view(picture.path).substr(folder.size() + 1));
    }
    return pictures;
}

void pruneRescued(const std::string& folder, std::size_t keep) {
    const std::vector<RescuedPicture> pictures = rescueFiles(folder);
    for (std::size_t i = keep; i < pictures.size(); ++i) {
        (void)::unlink(pictures[i].path.c_str());
    }
}

}  // namespace console
