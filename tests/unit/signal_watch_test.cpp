// The session's signals reach a host through a signalfd: SIGINT as an
// interrupt, SIGTERM and SIGHUP as the end of the session (which wins
// when both came), each seen once, never killing the program while it
// watches, and the signal mask as it was when the watch ends.
#include "host/desktop/signal_watch.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <initializer_list>

namespace {

using host::SessionSignal;
using host::SignalWatch;

bool blocked(int signal) {
    sigset_t mask;
    sigemptyset(&mask);
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
}

TEST(SignalWatch, TellsAnInterruptFromTheEndOfTheSession) {
    struct Case {
        std::initializer_list<int> sent;
        SessionSignal seen;
    };
    const Case cases[] = {
        {{}, SessionSignal::none},
        {{SIGINT}, SessionSignal::interrupt},
        {{SIGTERM}, SessionSignal::end},
        {{SIGHUP}, SessionSignal::end},
        {{SIGINT, SIGTERM}, SessionSignal::end},
        {{SIGHUP, SIGINT}, SessionSignal::end},
    };
    for (const Case& c : cases) {
        SignalWatch watch;
        for (const int signal : c.sent) {
            pthread_kill(pthread_self(), signal);
        }
        EXPECT_EQ(watch.takeSignal(), c.seen);
        EXPECT_EQ(watch.takeSignal(), SessionSignal::none) << "seen twice";
    }
}

TEST(SignalWatch, EndingWithASignalUnreadDoesNotKillTheProgram) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SignalWatch watch;
        pthread_kill(pthread_self(), signal);
    }
    SUCCEED();  // still here
}

TEST(SignalWatch, GivesTheSignalMaskBackWhenItEnds) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ASSERT_FALSE(blocked(signal));
    }
    {
        SignalWatch watch;
        EXPECT_GE(watch.descriptor(), 0);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            EXPECT_TRUE(blocked(signal));
        }
    }
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        EXPECT_FALSE(blocked(signal));
    }
}

}  // namespace
