// The program's entry: picks the host from the command line and runs the
// editor on it. Every run ends by unwinding to here.
#include "console/console.h"
#include "console/files/file_system.h"
#include "host/desktop/rescued_pictures.h"
#include "picture_tools/commands/tools.h"
#include "program/command_line.h"
#include "program/play_run.h"
#include "program/start_file.h"
#include "program/window_run.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Who says that there was no memory. The editor in a window says it the
// old way: "Out of memory" on standard output, without a location and
// without waiting, and status 0. The play host, `zebo rescued` and the
// picture tools are the host's own commands, whose callers go by the
// status: for them it is a failure, said on standard error, status 1.
//
// Decided from the raw arguments, without allocating, since memory can
// run out before the command line has been read: a first argument that
// names a subcommand, or --play before any "--" (a --play that the command
// line would take as another option's value is a usage error anyway).
bool hostSaysOutOfMemory(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "rescued") == 0 || picture_tools::isToolName(argv[1]))) {
        return true;
    }
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--play") == 0) {
            return true;
        }
    }
    return false;
}

// Straight to the descriptor: the streams may be what had no memory (their
// buffers are the first thing a run allocates), and whatever they hold
// goes out first.
void sayOutOfMemory(bool byHost) {
    std::cout.flush();
    std::cerr.flush();
    constexpr std::string_view hostText = "zebo: out of memory\n";
    constexpr std::string_view editorText = "\r\nOut of memory\r\n";
    const std::string_view text = byHost ? hostText : editorText;
    // Nothing is left to tell a failure to.
    (void)console::file_system::writeAll(byHost ? STDERR_FILENO : STDOUT_FILENO, text);
}

int run(int argc, char** argv) {
    if (argc >= 2 && picture_tools::isToolName(argv[1])) {
        // The picture tools: no host, no display. Out of memory, they fail
        // as they fail for any other reason, with nothing on standard
        // output, which may be their data; even when it is the streams'
        // own buffers that find no memory.
        try {
            std::ios::sync_with_stdio(false);
            return picture_tools::runTool(std::vector<std::string>(argv + 1, argv + argc),
                                          std::cout, std::cerr);
        } catch (const std::bad_alloc&) {
            sayOutOfMemory(true);
            return picture_tools::exitInputFailed;
        }
    }
    // The first allocations of the run: they may already find no memory.
    std::ios::sync_with_stdio(false);
    const host::CommandLine line =
        host::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
    case host::CommandLine::Action::help:
        std::cout << host::usageText();
        return 0;
    case host::CommandLine::Action::version:
        std::cout << "zebo " << ZEBO_VERSION << '\n';
        return 0;
    case host::CommandLine::Action::usageError:
        std::cerr << "zebo: " << line.error << "\nTry 'zebo --help'.\n";
        return host::play::exitUsage;
    case host::CommandLine::Action::rescued:
        return host::listRescuedPictures(std::cout, std::cerr);
    case host::CommandLine::Action::rescuedHelp:
        std::cout << host::rescuedHelpText();
        return 0;
    case host::CommandLine::Action::play:
    case host::CommandLine::Action::window:
        break;
    }
    // The picture to start with: any path, typed where the prompt's name
    // for it reaches it.
    std::optional<console::PictureName> startFile;
    if (line.recover) {
        const std::optional<std::string> newest = host::newestRescuedPicture(std::cerr);
        if (!newest) {
            return 1;
        }
        startFile = host::startPictureName(*newest);
    } else if (line.file) {
        startFile = host::startPictureName(*line.file);
    }
    if (line.action == host::CommandLine::Action::play) {
        return host::play::runScriptFile(line.script, line.snap, std::cout, std::cerr, startFile);
    }
    return host::runWindowFromModule(line, startFile);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        const bool byHost = hostSaysOutOfMemory(argc, argv);
        sayOutOfMemory(byHost);
        return byHost ? host::play::exitHostFailed : 0;
    }
}
