// Listing and picking rescued pictures. A start with --recover or a listing
// is a start like any other: recovery copies that dead runs left become
// rescue files first, so a picture lost to a crash is there to be found.
#include "host/desktop/rescued_pictures.h"

#include "console/files/recovery_copy.h"
#include "console/files/rescue_store.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace host {

namespace {

// The rescued pictures of every place after the leftovers of dead runs are
// recovered, newest first.
std::vector<console::RescuedPicture> picturesAfterRecovery(std::ostream& err) {
    for (const std::string& line : console::recoverLeftovers()) {
        err << line << '\n';
    }
    return console::listRescuedEverywhere();
}

// Where the pictures were looked for, for the line that says there are none.
std::string placesLookedIn() {
    std::string text;
    const std::vector<console::RescuePlace> places = console::rescuePlaces();
    for (std::size_t i = 0; i < places.size(); ++i) {
        text += i == 0 ? "" : i + 1 < places.size() ? ", " : " or ";
        text += places[i].path;
    }
    return text;
}

}  // namespace

int listRescuedPictures(std::ostream& out, std::ostream& err) {
    const std::vector<console::RescuedPicture> pictures = picturesAfterRecovery(err);
    if (pictures.empty()) {
        err << "zebo: no rescued pictures in " << placesLookedIn() << '\n';
        return 0;
    }
    std::size_t width = 0;
    for (const auto& picture : pictures) {
        width = std::max(width, picture.how.empty() ? 1 : picture.how.size());
    }
    for (const auto& picture : pictures) {
        std::string how = picture.how.empty() ? "?" : picture.how;
        how.resize(width, ' ');
        out << picture.when << "  " << how << "  " << picture.path << '\n';
    }
    return 0;
}

std::optional<std::string> newestRescuedPicture(std::ostream& err) {
    const std::vector<console::RescuedPicture> pictures = picturesAfterRecovery(err);
    if (pictures.empty()) {
        err << "zebo: no rescued picture to recover in " << placesLookedIn() << '\n';
        return std::nullopt;
    }
    return pictures.front().path;
}

}  // namespace host
