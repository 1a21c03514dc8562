// The bell through SDL audio: the beep is queued on the device and plays
// on SDL's own audio thread, so ringing never waits for the sound to end.
#include "host/window/window_sound.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>

namespace host::window {
namespace {

constexpr int sampleRate_hz = 44100;
constexpr int beepFrequency_hz = 800;
constexpr int beepDuration_ms = 150;
constexpr int ramp_ms = 5;
constexpr std::int16_t amplitude = 6000;  // well below full scale

}  // namespace

std::vector<std::int16_t> beepSamples(int sampleRate_hz, int frequency_hz, int duration_ms) {
    const auto count = static_cast<std::size_t>(std::max(0, sampleRate_hz * duration_ms / 1000));
    const auto ramp = static_cast<std::size_t>(std::max(1, sampleRate_hz * ramp_ms / 1000));
    const double period = static_cast<double>(sampleRate_hz) / std::max(1, frequency_hz);
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double phase = static_cast<double>(i) / period;
        const bool high = phase - static_cast<double>(static_cast<long>(phase)) < 0.5;
        const std::size_t edge = std::min(i, count - 1 - i);
        const double gain =
            edge < ramp ? static_cast<double>(edge) / static_cast<double>(ramp) : 1.0;
        samples[i] = static_cast<std::int16_t>((high ? amplitude : -amplitude) * gain);
    }
    return samples;
}

Bell::~Bell() {
    close();
}

bool Bell::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate_hz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    wanted.callback = nullptr;  // queued audio
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the device plays.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    beep_ = beepSamples(sampleRate_hz, beepFrequency_hz, beepDuration_ms);
    return true;
}

void Bell::ring() {
    if (!tried_) {
        tried_ = true;
        open();
    }
    if (device_ == 0) {
        return;
    }
    // A bell that rings again restarts the beep instead of piling them up.
    SDL_ClearQueuedAudio(device_);
    SDL_QueueAudio(device_, beep_.data(), static_cast<Uint32>(beep_.size() * sizeof beep_[0]));
    SDL_PauseAudioDevice(device_, 0);
}

void Bell::close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device_ = 0;
    }
}

}  // namespace host::window
