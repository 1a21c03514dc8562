// The rescue store: where a picture that was never saved goes whenever it
// leaves the screen, so that no picture is ever lost.
//
// The store is $XDG_STATE_HOME/zebo/, else ~/.local/state/zebo/ (from $HOME,
// else from the password database); the folder is 0700 and every file 0600.
// A rescue file holds exactly what a save of the picture would write, so it
// opens like any picture file. How the picture left is part of the file's
// name, which also carries the time and the process, so that no two runs
// ever pick the same name, and a number when the second already has a
// rescue file (of any run), so that the names alone say which came last:
//
//   picture-2025-01-31-142530-4242-quit.txt
//   picture-2025-01-31-142530-4242-2-error-input-past-end-of-file.txt
//
// The store keeps the newest 200 rescue files. When it cannot be used, the
// picture goes to the next of the places in rescue_places.h.
#pragma once

#include "console/files/rescue_places.h"

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// How a picture left the screen.
enum class Departure {
    quit,          // the menu's quit
    newPicture,    // the menu's new picture
    open,          // an open replaced it
    fatal,         // a run-time error: the report's text says which
    breakRequest,  // Ctrl+Break
    windowClosed,  // the window was closed
    signal,        // the session ended (SIGTERM, SIGHUP)
    displayLost,   // the display went away
    recovered,     // the run died; its recovery copy was found at a later start
};

inline constexpr std::size_t rescueFilesKept = 200;

struct RescueResult {
    std::optional<std::string> path;  // where the picture went, if anywhere
    std::string message;              // one line for the user
};

// Keeps the contents as a new rescue file, never over another file, in the
// first of the rescue places that takes it, and removes the oldest there
// beyond the newest 200 (never the file just made). report is the fatal
// report's message, for Departure::fatal.
RescueResult storeRescue(std::string_view contents, Departure how, std::string_view report = {});

// The name a rescue file gets, before its ".txt": the time (local), the
// process, a number when that name is taken (0: none), how it left.
std::string rescueFileName(std::time_t when, long process, int number, Departure how,
                           std::string_view report);

// Names a new rescue file in the folder: place (which links or renames the
// file into the folder under the name it is given, never over another
// file) is tried with the names rescueFileName gives, ".txt" added, while
// it answers EEXIST. The number is one above the highest of the folder's
// rescue files of the same second, whatever run kept them and whatever way
// they left, and no two runs keeping a picture at once get the same one,
// so that the names alone tell the order in which pictures were kept. 0
// when one was taken (name holds it), else the host's error code.
int placeRescue(int folder, std::time_t when, long process, Departure how, std::string_view report,
                std::string& name, const std::function<int(const std::string&)>& place);

struct RescuedPicture {
    std::string path;
    std::string when;  // "YYYY-MM-DD HH:MM:SS", local, when it was kept (from its name)
    std::string how;   // "quit", "new picture", ..., the report's text
};

// The rescue files of the folder that are the user's own, newest first: by
// the time and number in their names, the order in which they were made,
// never by the files' times. Nothing when the folder is not a place fit
// for rescued pictures (see rescue_places.h).
std::vector<RescuedPicture> listRescued(const std::string& folder);

// The same for every rescue place, newest first.
std::vector<RescuedPicture> listRescuedEverywhere();

// Keeps the newest rescue files of the folder (those named in spared
// always among them), removes the rest.
void pruneRescued(int folder, const std::vector<std::string>& spared = {},
                  std::size_t keep = rescueFilesKept);

}  // namespace console
