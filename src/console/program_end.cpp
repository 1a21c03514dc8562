// The end of every run: the fatal report or "*Break*" through the console
// output, then the end sequence that closes channel 1, waits for a key when
// someone is watching the screen, and gives the display back.
#include "console/console.h"

#include <chrono>
#include <string_view>
#include <thread>

namespace console {

namespace {

constexpr std::string_view breakText = "*Break*";
constexpr std::string_view keyWaitText = "Hit any key to return to system";
// Stands in for the short busy pause before the key wait; a sleep costs no
// processor time.
constexpr auto pauseBeforeKeyWait = std::chrono::milliseconds(100);

}  // namespace

int finishRun(Console& console, const RunEnd& end, const std::function<void()>& beforeModeRestore) {
    host::Host& host = console.host_;
    // The system's console output: on the screen, like a teletype, unless it
    // goes to a file or pipe (or there is no screen yet).
    auto consoleOutput = [&](std::string_view bytes) {
        if (host.consoleRedirected() || !console.screen.state().graphicsMode) {
            host.writeConsole(bytes);
        } else {
            console.screen.teletype(bytes);
        }
    };

    bool keyWait = false;
    switch (end.reason) {
    case EndReason::fatal:
        consoleOutput(fatalReport(end.message, end.site));
        keyWait = true;
        break;
    case EndReason::breakRequest:
        console.keyboard.discardWaiting();
        consoleOutput(breakText);
        keyWait = true;
        break;
    case EndReason::quit:
    case EndReason::windowClosed:
    case EndReason::hostStopped:
    case EndReason::sessionEnded:
    case EndReason::displayLost:
        break;
    }

    console.channel.closeAtEnd();

    if (keyWait && !host.consoleRedirected() && console.screen.state().graphicsMode) {
        consoleOutput("\r\n");
        consoleOutput(keyWaitText);
        std::this_thread::sleep_for(pauseBeforeKeyWait);
        console.keyboard.discardWaiting();
        for (;;) {
            // Closing the window or another break ends the wait as well.
            if (host.takeInterrupt() != host::Interrupt::none) {
                break;
            }
            if (console.keyboard.keyWaiting()) {
                console.keyboard.readKey();
                break;
            }
            host.waitForInput(host::noWaitLimit);
        }
        consoleOutput("\r\n");
    }

    if (console.screen.state().functionKeyRow) {
        console.screen.setFunctionKeyRow(false);
    }
    if (beforeModeRestore) {
        beforeModeRestore();
    }
    if (console.screen.state().graphicsMode) {
        host.closeDisplay();
    }
    return 0;
}

}  // namespace console
