// A host for unit tests and fuzz targets: a display that shows nothing, a
// queue of key words, and console output and bells collected for checking.
// With stopWhenEmpty, a key wait that finds the queue empty ends the run the
// way the play host does when its script runs out.
#pragma once

#include "host/host.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>

namespace testing_support {

class QueueHost : public host::Host {
public:
    QueueHost() = default;
    QueueHost(std::initializer_list<host::KeyWord> keys) : keys_(keys) {}
    // The bytes two at a time as key words (character, scan); an odd last
    // byte is left out.
    QueueHost(const std::uint8_t* data, std::size_t size) {
        for (std::size_t i = 0; i + 1 < size; i += 2) {
            keys_.push_back(host::KeyWord{data[i], data[i + 1]});
        }
    }

    bool openDisplay(host::FrameView frame, std::string&) override {
        frame_ = frame;
        return true;
    }
    void closeDisplay() override {}
    bool keyWaiting() override { return !keys_.empty(); }
    host::KeyWord takeKey() override {
        ++taken;
        const host::KeyWord key = keys_.front();
        keys_.pop_front();
        return key;
    }
    void waitForInput(std::chrono::milliseconds) override {
        stopped_ = stopWhenEmpty && keys_.empty();
    }
    void waitedInside() override {}
    host::Interrupt takeInterrupt() override {
        return stopped_ ? host::Interrupt::stopRequest : host::Interrupt::none;
    }
    bool consoleRedirected() override { return true; }
    void writeConsole(std::string_view bytes) override { console.append(bytes); }
    void bell() override { ++bells; }
    void writeDiagnostic(std::string_view) override {}
    void pictureStatus(std::string_view, bool) override {}

    std::size_t waiting() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }
    host::FrameView frame() const { return frame_; }

    bool stopWhenEmpty = false;
    int taken = 0;
    int bells = 0;
    std::string console;

private:
    std::deque<host::KeyWord> keys_;
    host::FrameView frame_;
    bool stopped_ = false;
};

}  // namespace testing_support
