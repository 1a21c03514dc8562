// Rescue files appear whole under a name of their own and are never written
// over anything, not even an earlier rescue: the name holds the process
// number, and a picture kept in a second that already has one gets a number
// of its own, one above the highest of that second in the folder, whatever
// run kept the others. Two runs that keep a picture at the same moment
// cannot share a number: a run first claims its number with a hidden file
// made with O_EXCL, then looks again for a rescue of that number or above
// named meanwhile, and names its rescue only if there is none. So the names
// alone give the order in which pictures were kept, even between runs.
//
// How a picture left is kept in the name rather than in a second file or
// an index: the file stays byte for byte what a save writes, it can be
// copied, opened or deleted by hand without losing its story, and runs that
// end at the same moment share nothing they would have to lock. The name
// also says when the picture was kept, and so which files are the newest:
// file times can say anything (a clock stepped back, files copied in).
#include "console/files/rescue_store.h"

#include "console/files/file_system.h"
#include "console/files/new_file.h"
#include "console/run/run_errors.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace console {

namespace fs = file_system;

namespace {

constexpr std::string_view namePrefix = "picture-";
constexpr std::string_view nameSuffix = ".txt";
// A number claimed for a rescue of one second: ".picture-STAMP-NUMBER.claim".
constexpr std::string_view claimPrefix = ".picture-";
constexpr std::string_view claimSuffix = ".claim";
// A claim lives while its run names one file; one this old (or this far in
// the future) was left by a run that died in that moment.
constexpr std::time_t staleClaimAge_s = 60;
// Numbers of one second go no higher.
constexpr int numberLimit = 100000;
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

// A rescue file's name taken apart: picture-STAMP[-PROCESS[-NUMBER]]-HOW.txt
// (and, from earlier versions, picture-STAMP.txt and picture-STAMP-NUMBER.txt).
struct NameParts {
    bool dated = false;      // it has a time stamp: a name this program made
    std::string_view stamp;  // "YYYY-MM-DD-HHMMSS"
    long process = -1;
    long number = 0;
    std::string_view how;  // the word of how it left; empty when the name has none
};

bool isStamp(std::string_view text) {
    if (text.size() != stampLength) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 4 || i == 7 || i == 10;
        if (dash ? text[i] != '-' : (text[i] < '0' || text[i] > '9')) {
            return false;
        }
    }
    return true;
}

bool isRescueName(std::string_view name) {
    return name.size() > namePrefix.size() + nameSuffix.size() && name.starts_with(namePrefix) &&
           name.ends_with(nameSuffix);
}

NameParts partsOf(std::string_view name) {
    NameParts parts;
    name.remove_prefix(namePrefix.size());
    name.remove_suffix(nameSuffix.size());
    if (!isStamp(name.substr(0, stampLength)) ||
        (name.size() > stampLength && name[stampLength] != '-')) {
        return parts;
    }
    parts.dated = true;
    parts.stamp = name.substr(0, stampLength);
    name.remove_prefix(std::min(name.size(), stampLength + 1));
    // Up to two numbers: the process, then that of a taken name.
    long numbers[2] = {};
    int count = 0;
    while (count < 2 && !name.empty()) {
        const std::size_t dash = name.find('-');
        const std::string_view part = name.substr(0, dash);
        if (!allDigits(part) || part.size() > 18) {
            break;
        }
        numbers[count++] = std::strtol(std::string(part).c_str(), nullptr, 10);
        name.remove_prefix(dash == std::string_view::npos ? name.size() : dash + 1);
    }
    parts.how = name;
    if (count == 2) {
        parts.process = numbers[0];
        parts.number = numbers[1];
    } else if (count == 1 && parts.how.empty()) {
        parts.number = numbers[0];  // picture-STAMP-NUMBER.txt of an earlier version
    } else if (count == 1) {
        parts.process = numbers[0];
    }
    return parts;
}

// How a picture left, from its rescue file's name; empty for a name that
// does not say (the rescue files of earlier versions).
std::string howFromName(std::string_view name) {
    const std::string_view how = partsOf(name).how;
    for (const Word& word : words) {
        if (how == word.inName) {
            return std::string(word.listed);
        }
    }
    if (how == errorWord) {
        return "error";
    }
    if (how.starts_with(errorWord) && how.size() > errorWord.size() &&
        how[errorWord.size()] == '-') {
        return reportFromWord(how.substr(errorWord.size() + 1));
    }
    return {};
}

// Newer first: by the stamp, then by the number of a name taken in the
// same second; names without a stamp after all others.
bool newerName(std::string_view a, std::string_view b) {
    const NameParts pa = partsOf(a);
    const NameParts pb = partsOf(b);
    return std::tuple(pa.dated, pa.stamp, pa.number, a) >
           std::tuple(pb.dated, pb.stamp, pb.number, b);
}

std::string stampOf(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    return stamp;
}

// "YYYY-MM-DD HH:MM:SS" from a stamp.
std::string shownTime(std::string_view stamp) {
    std::string text(stamp.substr(0, 10));
    text += ' ';
    text += stamp.substr(11, 2);
    text += ':';
    text += stamp.substr(13, 2);
    text += ':';
    text += stamp.substr(15, 2);
    return text;
}

std::string shownTime(const timespec& when) {
    std::tm local{};
    localtime_r(&when.tv_sec, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

struct Entry {
    std::string name;
    timespec modified{};
};

// Every name in the folder.
std::vector<std::string> namesIn(int folder) {
    std::vector<std::string> found;
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* names = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (names == nullptr) {
        if (listing >= 0) {
            ::close(listing);
        }
        return found;
    }
    while (const dirent* entry = ::readdir(names)) {
        found.emplace_back(entry->d_name);
    }
    ::closedir(names);
    return found;
}

// The user's own rescue files in the folder, newest first.
std::vector<Entry> rescueEntries(int folder) {
    std::vector<Entry> entries;
    for (const std::string& name : namesIn(folder)) {
        struct stat info {};
        if (isRescueName(name) &&
            ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && isOwnFile(info)) {
            entries.push_back({name, info.st_mtim});
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return newerName(a.name, b.name); });
    return entries;
}

// One above the highest number of the folder's rescue files of this second,
// whatever run kept them; 0 when the second has none.
int nextNumber(int folder, std::string_view stamp) {
    int next = 0;
    for (const Entry& entry : rescueEntries(folder)) {
        const NameParts parts = partsOf(entry.name);
        if (parts.dated && parts.stamp == stamp) {
            next = std::max(next, static_cast<int>(std::min<long>(parts.number, numberLimit)) + 1);
        }
    }
    return next;
}

std::string claimName(std::string_view stamp, int number) {
    std::string name(claimPrefix);
    name += stamp;
    name += '-';
    name += std::to_string(number);
    name += claimSuffix;
    return name;
}

void removeStaleClaims(int folder) {
    const std::time_t now = std::time(nullptr);
    for (const std::string& name : namesIn(folder)) {
        struct stat info {};
        if (name.starts_with(claimPrefix) && name.ends_with(claimSuffix) &&
            ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && isOwnFile(info) &&
            (info.st_mtime < now - staleClaimAge_s || info.st_mtime > now + staleClaimAge_s)) {
            (void)::unlinkat(folder, name.c_str(), 0);
        }
    }
}

std::vector<RescuedPicture> picturesOf(const std::vector<Entry>& entries,
                                       const std::string& folderPath) {
    std::vector<RescuedPicture> pictures;
    for (const Entry& entry : entries) {
        const NameParts parts = partsOf(entry.name);
        pictures.push_back({folderPath + "/" + entry.name,
                            parts.dated ? shownTime(parts.stamp) : shownTime(entry.modified),
                            howFromName(entry.name)});
    }
    return pictures;
}

// Keeps the contents as a rescue file in one place; the path, or the
// problem in why.
std::optional<std::string> keepIn(int folder, const std::string& folderPath,
                                  std::string_view contents, Departure how, std::string_view report,
                                  std::string& why) {
    fs::removeStaleTemporaries(folder);
    int code = 0;
    fs::NewFile file = fs::NewFile::create(folder, 0600, code);
    // Private whatever the umask or the folder's default ACL would give. A
    // sync that only ever got interrupted still leaves the picture written:
    // better kept unsynced than not kept.
    if (file.valid() && ::fchmod(file.get(), 0600) != 0) {
        code = errno;
    } else if (file.valid() && (code = fs::writeAll(file.get(), contents)) == 0) {
        code = fs::syncFile(file.get());
        code = code == EINTR ? 0 : code;
    }
    std::string name;
    if (code == 0) {
        code =
            placeRescue(folder, std::time(nullptr), static_cast<long>(::getpid()), how, report,
                        name, [&](const std::string& tried) { return file.linkAs(folder, tried); });
    }
    if (code != 0) {
        why = folderPath + ": " + std::strerror(code);
        return std::nullopt;
    }
    (void)file.close();
    (void)fs::syncFile(folder);
    pruneRescued(folder, {name});
    return folderPath + "/" + name;
}

}  // namespace

std::string rescueFileName(std::time_t when, long process, int number, Departure how,
                           std::string_view report) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about
    // "-" + std::to_string(...) in optimised builds.
    std::string name = std::string(namePrefix) + stampOf(when);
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

int placeRescue(int folder, std::time_t when, long process, Departure how, std::string_view report,
                std::string& name, const std::function<int(const std::string&)>& place) {
    const std::string stamp = stampOf(when);
    removeStaleClaims(folder);
    int number = nextNumber(folder, stamp);
    while (number < numberLimit) {
        const std::string claim = claimName(stamp, number);
        const int claimed = ::openat(folder, claim.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (claimed < 0) {
            if (errno != EEXIST) {
                return errno;
            }
            ++number;  // another run holds it (or died holding it)
            continue;
        }
        ::close(claimed);
        // A run that held the claim before this one may have named its
        // rescue since the folder was read.
        const int next = nextNumber(folder, stamp);
        int code = EEXIST;
        if (next <= number) {
            name = rescueFileName(when, process, number, how, report) + std::string(nameSuffix);
            code = place(name);
        }
        (void)::unlinkat(folder, claim.c_str(), 0);
        if (code != EEXIST) {
            return code;
        }
        number = std::max(number + 1, next);
    }
    return EEXIST;
}

RescueResult storeRescue(std::string_view contents, Departure how, std::string_view report) {
    std::vector<std::string> problems;
    if (const StoreFolder store = rescueFolder(); store.path.empty()) {
        problems.push_back(store.problem);
    }
    for (const RescuePlace& place : rescuePlaces()) {
        OpenedPlace opened = openRescuePlace(place, true);
        std::string why = opened.problem;
        if (opened.folder.valid()) {
            if (const std::optional<std::string> path =
                    keepIn(opened.folder.get(), place.path, contents, how, report, why)) {
                std::string message = "zebo: the unsaved picture was kept in " + *path;
                if (!problems.empty()) {
                    message += ", since the rescue store cannot be used: " + problems.front();
                }
                return {path, message};
            }
        }
        problems.push_back(why);
    }
    std::string message = "zebo: the unsaved picture could not be kept";
    for (std::size_t i = 0; i < problems.size(); ++i) {
        message += (i == 0 ? ": " : "; ") + problems[i];
    }
    return {std::nullopt, message};
}

std::vector<RescuedPicture> listRescued(const std::string& folder) {
    const OpenedPlace opened = openRescuePlace({folder, false}, false);
    if (!opened.folder.valid()) {
        return {};
    }
    return picturesOf(rescueEntries(opened.folder.get()), folder);
}

std::vector<RescuedPicture> listRescuedEverywhere() {
    std::vector<std::pair<Entry, std::string>> all;
    std::vector<struct stat> seen;
    for (const RescuePlace& place : rescuePlaces()) {
        const OpenedPlace opened = openRescuePlace(place, false);
        struct stat folder {};
        if (!opened.folder.valid() || ::fstat(opened.folder.get(), &folder) != 0 ||
            std::any_of(seen.begin(), seen.end(),
                        [&](const struct stat& other) { return fs::sameFile(other, folder); })) {
            continue;  // not fit, or a place seen under another name
        }
        seen.push_back(folder);
        for (Entry& entry : rescueEntries(opened.folder.get())) {
            all.emplace_back(std::move(entry), place.path);
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return newerName(a.first.name, b.first.name);
    });
    std::vector<RescuedPicture> pictures;
    for (const auto& [entry, folderPath] : all) {
        std::vector<RescuedPicture> one = picturesOf({entry}, folderPath);
        pictures.push_back(std::move(one.front()));
    }
    return pictures;
}

void pruneRescued(int folder, const std::vector<std::string>& spared, std::size_t keep) {
    const std::vector<Entry> entries = rescueEntries(folder);
    const auto isSpared = [&](const std::string& name) {
        return std::find(spared.begin(), spared.end(), name) != spared.end();
    };
    std::size_t room = keep;
    for (const Entry& entry : entries) {
        if (isSpared(entry.name)) {
            room = room > 0 ? room - 1 : 0;
        }
    }
    for (const Entry& entry : entries) {
        // Only names this program made can be put in order; others stay.
        if (isSpared(entry.name) || !partsOf(entry.name).dated) {
            continue;
        }
        if (room > 0) {
            --room;
        } else {
            (void)::unlinkat(folder, entry.name.c_str(), 0);
        }
    }
}

}  // namespace console
