// The bell: a short beep of about 800 Hz for about 0.15 s, and silence,
// never a failure, when there is no audio device.
#include "host/window/window_sound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

TEST(BeepSamples, LastTheAskedTime) {
    EXPECT_EQ(host::window::beepSamples(44100, 800, 150).size(), 6615u);
    EXPECT_EQ(host::window::beepSamples(48000, 800, 150).size(), 7200u);
}

TEST(BeepSamples, SwingAtTheAskedFrequency) {
    const auto samples = host::window::beepSamples(44100, 800, 150);
    int signChanges = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if ((samples[i - 1] < 0) != (samples[i] < 0)) {
            ++signChanges;
        }
    }
    // Two changes a period: 800 Hz for 0.15 s is 120 periods.
    EXPECT_NEAR(signChanges, 240, 2);
}

TEST(BeepSamples, RiseAndFallSoftlyAndStayBelowFullScale) {
    const auto samples = host::window::beepSamples(44100, 800, 150);
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(samples.front(), 0);
    EXPECT_EQ(samples.back(), 0);
    int loudest = 0;
    for (const std::int16_t sample : samples) {
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    }
    EXPECT_GT(loudest, 1000);
    EXPECT_LT(loudest, 32767 / 2);
}

TEST(Bell, IsSilentWithoutAnAudioDevice) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    host::window::Bell bell;
    bell.ring();
    bell.ring();  // a second bell is silent as well
    bell.close();
    unsetenv("SDL_AUDIODRIVER");
    SUCCEED();
}

}  // namespace
