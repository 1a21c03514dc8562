// A file that appears under its name only once it is complete: written
// unnamed (O_TMPFILE) where the file system allows it, otherwise under a
// hidden temporary name beside its final place, then linked or renamed into
// place in one step. Saves, rescue files and recovery copies are made so.
//
// Every new file holds an exclusive flock for as long as it is open. A
// temporary name that nobody holds locked belongs to a run that died (kill
// -9, a crash, a power cut), and the next save in that folder removes it.
#pragma once

#include "console/files/file_system.h"

#include <sys/types.h>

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

    // Makes an empty file in the folder (a descriptor of it); the
    // permissions are mode less the umask, or what the folder's default ACL
    // gives. errorCode is the host's error code when none could be made.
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

    Descriptor descriptor_;
    Descriptor folder_;          // where a temporary name lives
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
