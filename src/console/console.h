// The console services together, as the editor sees them. The host behind
// them is private: the editor reaches it only through these services.
#pragma once

#include "console/files/file_channel.h"
#include "console/files/recovery_copy.h"
#include "console/files/rescue_store.h"
#include "console/keyboard/keyboard.h"
#include "console/line_input/line_input.h"
#include "console/run/run_control.h"
#include "console/screen/screen.h"
#include "host/host.h"

#include <functional>
#include <string>

namespace console {

// A picture file's name as the editor holds it: as typed at the prompt
// (code page 437), or, for a file named when the program starts that no
// typed name reaches (a comma in it, a character the code page lacks, a
// path longer than the prompt's line), the path of this host as it was
// given.
struct PictureName {
    std::string text;
    bool hostPath = false;
    friend bool operator==(const PictureName&, const PictureName&) = default;
};

class Console {
public:
    explicit Console(host::Host& host)
        : run(host),
          screen(host, run),
          keyboard(host),
          channel(run),
          lineInput(screen, keyboard, run, host),
          host_(host) {
        channel.setDiagnostics([&host](std::string_view line) { host.writeDiagnostic(line); });
    }
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    RunControl run;
    Screen screen;
    Keyboard keyboard;
    FileChannel channel;
    LineInput lineInput;

    // A key wait found no key: yield until input may be there, or until
    // limit has passed.
    void awaitInput(std::chrono::milliseconds limit) { host_.waitForInput(limit); }
    // Tells the host what the user's picture is (for its status line): the
    // file's name in UTF-8, whichever way it was named.
    void pictureStatus(const PictureName& file, bool unsaved);
    // Keeps a picture (in picture-file format) in the rescue store and tells
    // the user where, on the host's diagnostic line; false (and the line
    // says why) when it could not be kept. report: the fatal report's
    // message, for Departure::fatal.
    bool rescuePicture(std::string_view contents, Departure how, std::string_view report = {});
    // Turns the recovery copies that runs no longer running left behind
    // into rescue files, one diagnostic line each.
    void recoverLeftovers();

    // This run's recovery copy of the picture.
    RecoveryCopy recovery;

private:
    friend int finishRun(Console& console, const RunEnd& end,
                         const std::function<void()>& beforeModeRestore);
    host::Host& host_;
};

// Writes the report of a fatal end or a break, runs the end sequence (close
// channel 1, the key wait when someone is watching, back to the start mode)
// and gives the exit code. beforeModeRestore runs right before the display
// goes back to the start mode: the screen still shows the end of the run.
int finishRun(Console& console, const RunEnd& end,
              const std::function<void()>& beforeModeRestore = {});

}  // namespace console
