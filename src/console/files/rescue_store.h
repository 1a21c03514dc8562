// The rescue store: where a picture that was never saved goes whenever it
// leaves the screen, so that no picture is ever lost.
//
// The store is $XDG_STATE_HOME/zebo/, else ~/.local/state/zebo/ (from $HOME,
// else from the password database); the folder is 0700 and every file 0600.
// A rescue file holds exactly what a save of the picture would write, so it
// opens like any picture file. How the picture left is part of the file's
// name, which also carries the time and the process, so that no two runs
// ever pick the same name:
//
//   picture-2025-01-31-142530-4242-quit.txt
//   picture-2025-01-31-142530-4242-2-error-input-past-end-of-file.txt
//
// The store keeps the newest 200 rescue files.
#pragma once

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

// The store's folder, or why there is none.
struct StoreFolder {
    std::string path;     // empty when there is no place
    std::string problem;  // why, when path is empty
};
StoreFolder rescueFolder();

// Creates the store's folder (and its missing parents) if needed; the
// problem, or empty when it is there.
std::string makeRescueFolder(const std::string& path);

struct RescueResult {
    std::optional<std::string> path;  // where the picture went, if anywhere
    std::string message;              // one line for the user
};

// Keeps the contents as a new rescue file, never over another file, and
// removes the oldest beyond the newest 200. report is the fatal report's
// message, for Departure::fatal.
RescueResult storeRescue(std::string_view contents, Departure how, std::string_view report = {});

// The name a rescue file gets, before its ".txt": the time (local), the
// process, a number when that name is taken (0: none), how it left.
std::string rescueFileName(std::time_t when, long process, int number, Departure how,
                           std::string_view report);

// Names a new rescue file: place (which links or renames the file into the
// store under the name it is given, never over another file) is tried with
// the names rescueFileName gives, ".txt" added, numbered up from 0, while it
// answers EEXIST. 0 when one was taken (name holds it), else the host's
// error code.
int placeRescue(std::time_t when, long process, Departure how, std::string_view report,
                std::string& name, const std::function<int(const std::string&)>& place);

struct RescuedPicture {
    std::string path;
    timespec when{};  // when it was kept (for a recovered one: its last copy)
    std::string how;  // "quit", "new picture", ..., the report's text
};

// The rescue files in the folder, newest first.
std::vector<RescuedPicture> listRescued(const std::string& folder);

// Keeps the newest rescue files of the folder, removes the rest.
void pruneRescued(const std::string& folder, std::size_t keep = rescueFilesKept);

}  // namespace console
