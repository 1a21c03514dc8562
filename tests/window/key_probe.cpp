// A small program for the real-window tests: it opens the window host's
// display and prints every key the program would see, as the numbers of its
// KeyText, one line per key ("0,72" for Up, "130" for é). It also prints
// "break", "end", "lost" and "close" for the interrupts, so a test can tell
// that Ctrl+Break and SIGINT arrive as the break request, SIGTERM and
// SIGHUP as the session's end, and never as keys. F2, F3 and F4 also tell
// the host what the editor would: the picture is PIC.TXT and saved (F2),
// PIC.TXT with unsaved changes (F3), and a rescue happened (F4), so that a
// test can read the title.
//
// Usage: zebo_key_probe [SECONDS [busy]]. It stops after two Escapes in a
// row or after SECONDS (default 30; exit status 4). With busy it first
// waits for a line on standard input without looking at the keyboard, like
// a program busy with long work, so a test can type ahead and then say
// when the work is done.
#include "console/console.h"
#include "host/window/window_host.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

constexpr std::uint8_t escape = 27;

void printKey(const console::KeyText& key) {
    std::string line;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        line += std::to_string(key[i]);
    }
    std::cout << line << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    const bool busy = argc > 2 && std::string(argv[2]) == "busy";

    host::window::WindowOptions options;
    options.scale = 1;
    host::window::WindowHost host(options);
    console::Console console(host);

    std::array<std::uint8_t, 320 * 200> pixels{};
    std::array<std::uint8_t, 256 * 3> palette{};
    const std::uint32_t version = 1;
    std::string reason;
    if (!host.openDisplay({pixels.data(), palette.data(), &version}, reason)) {
        std::cout << "no display: " << reason << std::endl;
        return 2;
    }
    std::cout << "ready" << std::endl;
    if (busy) {
        std::string done;
        std::getline(std::cin, done);
        std::cout << "busy done" << std::endl;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int escapesInARow = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        switch (host.takeInterrupt()) {
        case host::Interrupt::breakRequest:
            std::cout << "break" << std::endl;
            break;
        case host::Interrupt::endRequest:
            std::cout << "end" << std::endl;
            break;
        case host::Interrupt::displayLost:
            std::cout << "lost" << std::endl;
            host.closeDisplay();
            return 3;
        case host::Interrupt::closeRequest:
            std::cout << "close" << std::endl;
            host.closeDisplay();
            return 0;
        default:
            break;
        }
        const console::KeyText key = console.keyboard.pollKey();
        if (key.empty()) {
            host.waitForInput(host::noWaitLimit);
            continue;
        }
        printKey(key);
        if (key == console::KeyText::extended(60)) {
            host.pictureStatus("PIC.TXT", false);
        } else if (key == console::KeyText::extended(61)) {
            host.pictureStatus("PIC.TXT", true);
        } else if (key == console::KeyText::extended(62)) {
            host.writeDiagnostic("zebo: the unsaved picture was kept in /rescued/picture.txt");
        }
        escapesInARow = (key.size() == 1 && key[0] == escape) ? escapesInARow + 1 : 0;
        if (escapesInARow == 2) {
            host.closeDisplay();
            return 0;
        }
    }
    std::cout << "timeout" << std::endl;
    host.closeDisplay();
    return 4;
}
