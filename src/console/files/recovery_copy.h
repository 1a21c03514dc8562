// The recovery copy: while the program waits for a key with a picture that
// no file holds, a copy of it stays current in the rescue store, so that
// what no handler can catch (kill -9, a crash, a power cut) costs at most
// the last moments of work.
//
// Each running program has its own copy, recovery-<pid>-<tag>.txt, beside
// a lock file of the same name ending in .lock, which the program holds
// locked (flock) for as long as it runs. The lock, not the process number,
// tells a later start whether the copy's program still runs, so a reused
// process number fools nobody. At a start, every copy whose lock nobody
// holds becomes a rescue file, "recovered after a crash".
//
// The copy goes where a rescue would (the first of the rescue places that
// takes it), and a start looks for copies in every place.
#pragma once

#include "console/files/file_system.h"
#include "console/files/new_file.h"
#include "console/files/rescue_places.h"

#include <string>
#include <string_view>
#include <vector>

namespace console {

class RecoveryCopy {
public:
    RecoveryCopy() = default;
    RecoveryCopy(const RecoveryCopy&) = delete;
    RecoveryCopy& operator=(const RecoveryCopy&) = delete;
    // A copy still there when the program ends without remove() (the picture
    // could not be kept) is left for the next start, unlocked.
    ~RecoveryCopy() = default;

    // Puts the contents in place of this run's copy, atomically (the old
    // copy or the new one, never a mixture). False when the store cannot
    // take it.
    bool write(std::string_view contents);
    // The copy goes (the picture is in a file now); the lock stays.
    void remove();
    // The copy and the lock go: the run ends and its picture is safe.
    void end();
    bool exists() const { return exists_; }

private:
    bool startIn(const RescuePlace& place);
    bool writeHere(std::string_view contents);

    std::vector<RescuePlace> places_;  // where a copy may go, once looked up
    std::size_t place_ = 0;            // which of them holds the lock
    file_system::Descriptor folder_;
    file_system::NewFile lock_;
    std::string stem_;  // recovery-<pid>-<tag>
    bool exists_ = false;
};

// Turns the recovery copies of programs that no longer run into rescue
// files; one line for the user for each.
std::vector<std::string> recoverLeftovers();

}  // namespace console
