// The bell (console byte 7) as a short beep. The audio device is opened
// only when the first bell rings, so a run that never beeps never touches
// the sound system; without a device the bell is silent.
#pragma once

#include <cstdint>
#include <vector>

namespace host::window {

class Bell {
public:
    Bell() = default;
    ~Bell();
    Bell(const Bell&) = delete;
    Bell& operator=(const Bell&) = delete;

    void ring();
    // Closes the device; before SDL itself is shut down.
    void close();

private:
    bool open();

    bool tried_ = false;
    std::uint32_t device_ = 0;  // 0: no device
    std::vector<std::int16_t> beep_;
};

// The beep's samples: a square wave of frequency_hz for duration_ms at
// sampleRate_hz, with short ramps at both ends so that it does not click.
std::vector<std::int16_t> beepSamples(int sampleRate_hz, int frequency_hz, int duration_ms);

}  // namespace host::window
