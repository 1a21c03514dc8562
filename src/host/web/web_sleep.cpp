// Sleeping in the page. Without threads, the C library's sleep spins on
// the clock until the time is up, which holds up the whole tab; here it
// gives the browser its turn for that long instead. (The end of a run
// pauses briefly before it waits for a key.)
#include <emscripten.h>

#include <ctime>

extern "C" int nanosleep(const struct timespec* duration, struct timespec* remaining) {
    const double ms = static_cast<double>(duration->tv_sec) * 1000.0 +
                      static_cast<double>(duration->tv_nsec) / 1e6;
    emscripten_sleep(static_cast<unsigned>(ms + 0.5));
    if (remaining != nullptr) {
        remaining->tv_sec = 0;
        remaining->tv_nsec = 0;
    }
    return 0;
}
