// Listing and picking rescued pictures. A start with --recover or a listing
// is a start like any other: recovery copies that dead runs left become
// rescue files first, so a picture lost to a crash is there to be found.
#include "host/rescued_pictures.h"

#include "console/files/recovery_copy.h"
#include "console/files/rescue_store.h"

#include <algorithm>
#include <ctime>
#include <iostream>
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
    return store.pictures.front().path;
}

}  // namespace host
