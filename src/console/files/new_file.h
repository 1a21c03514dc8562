// A file that appears under its name only once it is complete: written
// unnamed (O_TMPFILE) where the file system allows it, otherwise under a
// hidden temporary name beside its final place, then linked or renamed into
// place in one step. Saves, rescue files and recovery copies are made so.
//
// Every new file under a temporary name holds an exclusive flock for as
// long as it is open. A temporary name that nobody holds locked belongs to
// a run that died (kill -9, a crash, a power cut), and the next save in
// that folder removes it.
#pragma once

#include "console/files/file_system.h"

#include <sys/types.h>

#include <optional>
#include <string>

namespace console::file_system {

class NewFile {
public:
    NewFile() = default;
    ~NewFile() { discard(); }
    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&& other) noexcept;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // How a file is made.
    struct Way {
        // The permissions asked for: less the umask, or what the folder's
        // default ACL gives.
        mode_t mode = 0600;
        // Those asked for when the file is made unnamed, which nobody can
        // open before it is complete and has its name.
        mode_t unnamedMode = 0600;
        // Lock the file as soon as it is made; otherwise an unnamed file is
        // locked only before it gets a temporary name (a file that goes
        // straight to its own name needs no lock).
        bool lockAtOnce = true;
        // Whether an unnamed file can be linked through /proc/self/fd, when
        // the caller knows already; otherwise create looks.
        std::optional<bool> unnamedFilesLink;
    };
    // Makes an empty file in the folder (a descriptor of it), the way
    // given. errorCode is the host's error code when none could be made.
    static NewFile create(SharedFolder folder, const Way& way, int& errorCode);
    // The same in a folder given by its descriptor, which the file keeps a
    // copy of; mode for a named and an unnamed file alike, locked at once.
    static NewFile create(int folder, mode_t mode, int& errorCode);

    bool valid() const { return descriptor_.valid(); }
    int get() const { return descriptor_.get(); }

    // Gives the file the name in the folder, never over another file: EEXIST
    // when the name is taken. 0 when done.
    int linkAs(int folder, const std::string& name);
    // Puts the file in place of the name, replacing what is there. 0 when
    // done, else the host's error code (the target is as it was).
    int replace(int folder, const std::string& name);

    // After linkAs or replace: closes the file (and lets go of its lock).
    int close();
    // Forgets the file: its temporary name goes, and it is closed.
    void discard() noexcept;

private:
    int linkUnnamed(int folder, const std::string& name);
    void lockOnce();

    Descriptor descriptor_;
    SharedFolder folder_;  // where a temporary name lives
    bool locked_ = false;
    std::string temporaryName_;  // empty while the file has no name at all
};

// Removes the temporary files of dead runs from the folder: regular files
// under ZEBO's temporary name pattern that no running save holds locked
// (or, where the file system has no locks, this user's that are older than
// a day).
void removeStaleTemporaries(int folder);

// Sixteen random hexadecimal digits, for names that must not clash.
std::string randomTag();

}  // namespace console::file_system
