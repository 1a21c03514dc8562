// The page has no session signals: nothing sends a browser tab SIGINT,
// SIGTERM or SIGHUP, and its C library has no signalfd. The play host,
// which the WebAssembly tests run, watches nothing here.
#include "host/desktop/signal_watch.h"

namespace host {

SignalWatch::SignalWatch() = default;

SignalWatch::~SignalWatch() {
    // Nothing was masked, so there is nothing to give back.
    (void)previousMask_;
    (void)masked_;
}

SessionSignal SignalWatch::takeSignal() {
    return SessionSignal::none;
}

}  // namespace host
