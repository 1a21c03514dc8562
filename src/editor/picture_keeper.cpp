// Keeping pictures: the rescue on every way out, the recovery copy during
// key waits, and the status for the host.
//
// The work is done only where the program really waits (no key queued), so
// a run of queued keys costs nothing more than before.
#include "editor/picture_keeper.h"

#include "console/run/run_errors.h"

#include <new>
#include <optional>

namespace editor {

namespace {

// A recovery copy is written at most this often.
constexpr auto copyInterval = std::chrono::seconds(1);

bool holdsNonZeroCell(const Picture& cells) {
    for (int r = 1; r <= 20; ++r) {
        for (int c = 1; c <= 20; ++c) {
            if (cells[r][c] != 0.0f) {
                return true;
            }
        }
    }
    return false;
}

bool samePicture(const Picture& a, const Picture& b) {
    for (int r = 1; r <= 20; ++r) {
        for (int c = 1; c <= 20; ++c) {
            // Compared as stored: a cell changed from 0 to -0 is no change.
            if (a[r][c] != b[r][c]) {
                return false;
            }
        }
    }
    return true;
}

// How a run's end lets the picture leave, if it does: the script of a play
// run that ran out stops the run where its author wanted it to stop.
std::optional<console::Departure> departureOf(console::EndReason reason) {
    switch (reason) {
    case console::EndReason::quit:
        return console::Departure::quit;
    case console::EndReason::fatal:
        return console::Departure::fatal;
    case console::EndReason::breakRequest:
        return console::Departure::breakRequest;
    case console::EndReason::windowClosed:
        return console::Departure::windowClosed;
    case console::EndReason::sessionEnded:
        return console::Departure::signal;
    case console::EndReason::displayLost:
        return console::Departure::displayLost;
    case console::EndReason::hostStopped:
        break;
    }
    return std::nullopt;
}

}  // namespace

std::string pictureFileText(const Picture& cells) {
    std::string text;
    for (int r = 1; r <= 20; ++r) {
        for (int c = 1; c <= 20; ++c) {
            text += console::fileItem(cells[r][c], c == 20).view();
            if (c < 20) {
                text += ',';
            }
        }
    }
    return text;
}

bool PictureKeeper::worthKeeping(const Picture& cells) const {
    return holdsNonZeroCell(cells) && !samePicture(cells, inFile_);
}

bool PictureKeeper::keep(const Picture& cells, console::Departure how, std::string_view report) {
    try {
        return console_.rescuePicture(pictureFileText(cells), how, report);
    } catch (const std::bad_alloc&) {
        if (!reserve_) {
            // Nothing left to give: the recovery copy stays for the next
            // start.
            return false;
        }
        reserve_.reset();
        return keep(cells, how, report);
    }
}

void PictureKeeper::tellStatus(bool unsaved) {
    if (told_ == std::pair(file_, unsaved)) {
        return;
    }
    told_.emplace(file_, unsaved);
    console_.pictureStatus(file_, unsaved);
}

void PictureKeeper::startRun() {
    // Not value-initialised: its pages are never touched.
    reserve_.reset(new char[reserve_bytes]);
    console_.recoverLeftovers();
}

void PictureKeeper::awaitInput(const Picture& cells) {
    const bool unsaved = worthKeeping(cells);
    tellStatus(unsaved);
    auto limit = host::noWaitLimit;
    if (!unsaved) {
        console_.recovery.remove();
    } else if (!console_.recovery.exists() || !samePicture(cells, copied_)) {
        const std::chrono::steady_clock::time_point now = clock_();
        if (!lastCopy_ || now - *lastCopy_ >= copyInterval) {
            if (console_.recovery.write(pictureFileText(cells))) {
                copied_ = cells;
            }
            lastCopy_ = now;
        } else {
            // Wake up when the copy is due.
            limit = std::chrono::ceil<std::chrono::milliseconds>(*lastCopy_ + copyInterval - now);
        }
    }
    console_.awaitInput(limit);
}

void PictureKeeper::openBegins(const Picture& cells) {
    beforeOpen_ = cells;
    opening_ = true;
}

void PictureKeeper::opened(const Picture& cells, const console::PictureName& file) {
    opening_ = false;
    leaving(beforeOpen_, console::Departure::open);
    inFile_ = cells;
    file_ = file;
    console_.recovery.remove();
}

void PictureKeeper::saved(const Picture& cells, const console::PictureName& file) {
    inFile_ = cells;
    file_ = file;
    console_.recovery.remove();
}

void PictureKeeper::leaving(const Picture& cells, console::Departure how) {
    if (worthKeeping(cells)) {
        keep(cells, how);
    }
}

void PictureKeeper::runEnds(const Picture& cells, const console::RunEnd& end) {
    const Picture& picture = opening_ ? beforeOpen_ : cells;
    const std::optional<console::Departure> how = departureOf(end.reason);
    bool safe = true;
    if (how && worthKeeping(picture)) {
        safe = keep(picture, *how, end.message);
    }
    // A picture that could not be kept leaves its recovery copy for the
    // next start.
    if (safe) {
        console_.recovery.end();
    }
}

void PictureKeeper::outOfMemory(const Picture& cells) {
    reserve_.reset();
    runEnds(cells, {console::EndReason::fatal,
                    std::string(console::errorMessage(console::error::outOfMemory)),
                    {}});
}

}  // namespace editor
