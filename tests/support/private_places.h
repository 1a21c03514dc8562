// The rescue places other than the store, moved into a scratch folder for
// the length of a test, so that a picture that cannot go to the store lands
// where the test looks and no test reads or writes the user's own places:
// $XDG_RUNTIME_DIR, $TMPDIR and the current folder, and, where the test
// runs as root, the home folder of the password database (a scratch folder
// mounted over it, in a mount namespace of the test process's own).
#pragma once

#include "support/play_session.h"

#include <string>

namespace testing_support {

class PrivatePlaces {
public:
    // The folders are dir/places/{home,runtime,tmp,current}: the home
    // folder and the current one made 0700, the temporary one 1777 as /tmp
    // is, the runtime one not made (a test makes it for whoever it runs as).
    explicit PrivatePlaces(const ScratchDir& dir);
    ~PrivatePlaces();
    PrivatePlaces(const PrivatePlaces&) = delete;
    PrivatePlaces& operator=(const PrivatePlaces&) = delete;

    // Is the password database's home folder the scratch one? Only root can
    // mount it there.
    bool homeIsPrivate() const { return mounted_; }
    // The home folder of the password database as the program sees it.
    const std::string& home() const { return home_; }
    const std::string& runtime() const { return runtime_; }
    const std::string& temporary() const { return temporary_; }
    const std::string& current() const { return current_; }

private:
    std::string home_;
    std::string runtime_;
    std::string temporary_;
    std::string current_;
    std::string previousFolder_;
    std::string previousRuntime_;
    std::string previousTemporary_;
    bool hadRuntime_ = false;
    bool hadTemporary_ = false;
    bool mounted_ = false;
};

}  // namespace testing_support
