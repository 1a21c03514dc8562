// The picture keeper: behind the editor's back, no picture is ever thrown
// away. Whenever a picture that holds a non-zero cell and that no file
// holds (it differs from what was last opened or saved) leaves the screen,
// it goes to the rescue store first; while the program waits for a key
// with such a picture, a recovery copy of it is kept current. Nothing of
// this is asked or shown on the program's screen: quit and new picture stay
// instant.
//
// Memory that runs out in the middle of a run is one more way out: the
// picture is kept then too, with memory held back for that since the start
// of the run.
//
// The keeper also tells the host the picture's status (file name, unsaved)
// whenever it changes; it says it at the key waits, which is before any
// frame with the change can be seen.
#pragma once

#include "console/console.h"
#include "editor/editor_state.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace editor {

// The picture in the picture-file format, as a save would write it: the
// text of a rescue, of the recovery copy and of the page's keeping of the
// picture when its tab closes.
std::string pictureFileText(const Picture& cells);

class PictureKeeper {
public:
    // Where the keeper reads the time that spaces the recovery copies: the
    // steady clock, or one that a test moves on by itself.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit PictureKeeper(console::Console& console, Clock clock = std::chrono::steady_clock::now)
        : console_(console), clock_(std::move(clock)) {}

    // Before the first step: recovery copies that dead runs left become
    // rescue files.
    void startRun();
    // The program waits for a key and none is there: the status and the
    // recovery copy are brought up to date (the copy at most once a second,
    // and only when the picture changed), then the wait, which ends in
    // time for a copy that is due.
    void awaitInput(const Picture& cells);

    // An open starts to replace the cells with the file's.
    void openBegins(const Picture& cells);
    // The open has read the whole file: the picture from before it left
    // the screen.
    void opened(const Picture& cells, const console::PictureName& file);
    void saved(const Picture& cells, const console::PictureName& file);
    // The picture is about to leave the screen (new picture).
    void leaving(const Picture& cells, console::Departure how);
    // The run ends: the picture is kept when the end is one of the ways a
    // picture leaves (an open's failure keeps the picture from before it),
    // and the recovery copy goes once the picture is safe.
    void runEnds(const Picture& cells, const console::RunEnd& end);
    // An allocation failed: the run ends with the host's "Out of memory",
    // and the picture is kept as for a fatal report of that name, in the
    // memory held back for it.
    void outOfMemory(const Picture& cells);

private:
    // Holds a non-zero cell and differs from what a file holds.
    bool worthKeeping(const Picture& cells) const;
    bool keep(const Picture& cells, console::Departure how, std::string_view report = {});
    void tellStatus(bool unsaved);

    console::Console& console_;
    Clock clock_;
    // What was last opened or saved, and under which name.
    Picture inFile_{};
    console::PictureName file_;
    // While an open walks the file, the user's picture from before it.
    Picture beforeOpen_{};
    bool opening_ = false;

    // The file name and unsaved flag last told to the host, once told.
    std::optional<std::pair<console::PictureName, bool>> told_;

    // The picture the recovery copy holds, and when a copy was last written.
    Picture copied_{};
    std::optional<std::chrono::steady_clock::time_point> lastCopy_;

    // Held from the start of the run and given back when memory runs out,
    // so that the rescue (its text, names, the store's listing, the line
    // for the user) finds what it needs. Never touched, so it costs address
    // space, not memory.
    static constexpr std::size_t reserve_bytes = 256 * 1024;
    std::unique_ptr<char[]> reserve_;
};

}  // namespace editor
