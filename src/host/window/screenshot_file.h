// A screenshot's file: a new PNG in the pictures folder, named by the
// time, never written over anything and never through a link.
#pragma once

#include "host/host.h"

#include <ctime>
#include <string>

namespace host::window {

struct Screenshot {
    bool saved = false;
    std::string path;    // where it went, when saved
    std::string reason;  // why not, otherwise
};

// The name of the n-th screenshot taken in the second `when` (local time):
// zebo-YYYYMMDD-HHMMSS.png for the first, then -2, -3 and so on.
std::string screenshotName(std::tm when, int n);

// Saves the screen as a PNG (each pixel as scale x scale) under the first
// of those names that is free in folder.
Screenshot saveScreenshot(const std::string& folder, FrameView frame, int scale, std::time_t now);

}  // namespace host::window
