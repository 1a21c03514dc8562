// Listing and picking rescued pictures. A start with --recover or a listing
// is a start like any other: recovery copies that dead runs left become
// rescue files first, so a picture lost to a crash is there to be found.
#include "host/rescued_pictures.h"

#include "console/files/file_names.h"
#include "console/files/recovery_copy.h"
#include "console/files/rescue_store.h"
#include "console/line_input/line_editor.h"
#include "host/cp437.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace host {

namespace {

std::string localTime(const timespec& when) {
    std::tm local{};
    localtime_r(&when.tv_sec, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The rescue store after the leftovers of dead runs are recovered, and the
// pictures in it, newest first; the folder is empty, with a message on
// err, when there is no place for a store.
struct StoreContents {
    std::string folder;
    std::vector<console::RescuedPicture> pictures;
};

StoreContents storeAfterRecovery(std::ostream& err) {
    for (const std::string& line : console::recoverLeftovers()) {
        err << line << '\n';
    }
    const console::StoreFolder folder = console::rescueFolder();
    if (folder.path.empty()) {
        err << "zebo: no rescue store: " << folder.problem << '\n';
        return {};
    }
    return {folder.path, console::listRescued(folder.path)};
}

}  // namespace

int listRescuedPictures(std::ostream& out, std::ostream& err) {
    const StoreContents store = storeAfterRecovery(err);
    if (store.folder.empty()) {
        return 1;
    }
    if (store.pictures.empty()) {
        err << "zebo: no rescued pictures in " << store.folder << '\n';
        return 0;
    }
    std::size_t width = 0;
    for (const auto& picture : store.pictures) {
        width = std::max(width, picture.how.empty() ? 1 : picture.how.size());
    }
    for (const auto& picture : store.pictures) {
        std::string how = picture.how.empty() ? "?" : picture.how;
        how.resize(width, ' ');
        out << localTime(picture.when) << "  " << how << "  " << picture.path << '\n';
    }
    return 0;
}

std::optional<std::string> newestRescuedPicture(std::ostream& err) {
    const StoreContents store = storeAfterRecovery(err);
    if (store.folder.empty()) {
        return std::nullopt;
    }
    if (store.pictures.empty()) {
        err << "zebo: no rescued picture to recover in " << store.folder << '\n';
        return std::nullopt;
    }
    // The store's path is the user's, not typed: where a folder's name
    // holds a character that the prompt refuses, the way there from the
    // current folder may still be one that it takes.
    const std::string& path = store.pictures.front().path;
    std::error_code ignored;
    const std::string relative = std::filesystem::relative(path, ignored).string();
    for (const std::string& name : {path, relative}) {
        std::ostringstream ignoredWhy;
        const std::optional<std::string> typed = typedName(name, ignoredWhy);
        if (!name.empty() && typed) {
            const console::HostPath opened = console::hostPathFromName(*typed);
            if (opened.error == 0 && opened.path == name) {
                return typed;
            }
        }
    }
    err << "zebo: " << path
        << ": the name holds a character that the file-name prompt cannot take, so it cannot "
           "be opened from here; copy it to a folder whose path the prompt takes\n";
    return std::nullopt;
}

std::optional<std::string> typedName(const std::string& file, std::ostream& err) {
    std::optional<std::string> typed = cp437FromUtf8(file);
    if (!typed) {
        err << "zebo: " << file
            << ": the name holds a character that the file-name prompt cannot take\n";
        return std::nullopt;
    }
    if (typed->size() > console::maxLineLength) {
        err << "zebo: " << file << ": the name is longer than the file-name prompt takes ("
            << console::maxLineLength << " characters)\n";
        return std::nullopt;
    }
    return typed;
}

}  // namespace host
