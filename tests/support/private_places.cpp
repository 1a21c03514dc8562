/*
 * Gives a test its own home, runtime, temporary and current folders inside a scratch directory,
 * and puts the old settings back at destruction. The constructor makes the folders, tries to mount
 * one over the real home, then saves the environment and working folder before changing them. Both
 * are process-wide, so these objects must nest, and the scratch directory must outlive them.
 */
#include "support/private_places.h"

#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// A variable that was not set is removed again, not left as an empty string.
void setOrUnset(const char* name, bool had, const std::string& value) {
    had ? ::setenv(name, value.c_str(), 1) : ::unsetenv(name);
}

void remember(const char* name, bool& had, std::string& value) {
    const char* now = std::getenv(name);
    had = now != nullptr;
    value = had ? now : "";
}

// Mounts the folder over the password database's home folder, seen by this
// process and its children only.
bool mountOverHome(const std::string& folder, const std::string& home) {
#ifdef __EMSCRIPTEN__
    (void)folder;
    (void)home;
    return false;
#else
    // Being static, this runs once per process. Making the mounts private after unshare keeps the
    // later bind mounts from spreading back to the rest of the system.
    static const bool ownNamespace =
        ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return ownNamespace && !home.empty() &&
           ::mount(folder.c_str(), home.c_str(), nullptr, MS_BIND, nullptr) == 0;
#endif
}

}  // namespace

PrivatePlaces::PrivatePlaces(const ScratchDir& dir) {
    const fs::path places = dir.path() / "places";
    const std::string scratchHome = (places / "home").string();
    runtime_ = (places / "runtime").string();
    temporary_ = (places / "tmp").string();
    current_ = (places / "current").string();
    for (const std::string& folder : {scratchHome, temporary_, current_}) {
        fs::create_directories(folder);
        ::chmod(folder.c_str(), 0700);
    }
    ::chmod(temporary_.c_str(), 01777);
    ::chmod(places.c_str(), 0755);

    const passwd* user = ::getpwuid(::geteuid());
    const std::string home = user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
    mounted_ = mountOverHome(scratchHome, home);
    // Empty when nothing was mounted, so home_ never names the real, uncovered home folder.
    home_ = mounted_ ? home : "";

    remember("XDG_RUNTIME_DIR", hadRuntime_, previousRuntime_);
    remember("TMPDIR", hadTemporary_, previousTemporary_);
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    ::setenv("TMPDIR", temporary_.c_str(), 1);
    previousFolder_ = fs::current_path().string();
    fs::current_path(current_);
}

// Leaves the scratch folder first, so that the process does not stand in a directory about to be
// removed.
PrivatePlaces::~PrivatePlaces() {
    std::error_code ignored;
    fs::current_path(previousFolder_, ignored);
    setOrUnset("XDG_RUNTIME_DIR", hadRuntime_, previousRuntime_);
    setOrUnset("TMPDIR", hadTemporary_, previousTemporary_);
#ifndef __EMSCRIPTEN__
    if (mounted_) {
        ::umount2(home_.c_str(), MNT_DETACH);
    }
#endif
}

}  // namespace testing_support
