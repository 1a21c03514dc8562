// SIGINT and SIGTERM reach the window host as a break request read from a
// signalfd: they must be seen once each, never kill the program while it
// watches, and leave the signal mask as it was when the watch ends.
#include "host/window/signal_watch.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

namespace {

bool blocked(int signal) {
    sigset_t mask;
    sigemptyset(&mask);
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
}

TEST(SignalWatch, SeesSigintOnceAndThenNothing) {
    host::window::SignalWatch watch;
    EXPECT_FALSE(watch.takeSignal());
    pthread_kill(pthread_self(), SIGINT);
    EXPECT_TRUE(watch.takeSignal());
    EXPECT_FALSE(watch.takeSignal());
}

TEST(SignalWatch, SeesSigtermAsWell) {
    host::window::SignalWatch watch;
    pthread_kill(pthread_self(), SIGTERM);
    EXPECT_TRUE(watch.takeSignal());
}

TEST(SignalWatch, SignalsThatCameTogetherAreOneRequest) {
    host::window::SignalWatch watch;
    pthread_kill(pthread_self(), SIGINT);
    pthread_kill(pthread_self(), SIGTERM);
    EXPECT_TRUE(watch.takeSignal());
    EXPECT_FALSE(watch.takeSignal());
}

TEST(SignalWatch, EndingWithASignalUnreadDoesNotKillTheProgram) {
    {
        host::window::SignalWatch watch;
        pthread_kill(pthread_self(), SIGTERM);
    }
    SUCCEED();  // still here
}

TEST(SignalWatch, GivesTheSignalMaskBackWhenItEnds) {
    ASSERT_FALSE(blocked(SIGINT));
    {
        host::window::SignalWatch watch;
        EXPECT_TRUE(blocked(SIGINT));
        EXPECT_TRUE(blocked(SIGTERM));
        EXPECT_GE(watch.descriptor(), 0);
    }
    EXPECT_FALSE(blocked(SIGINT));
    EXPECT_FALSE(blocked(SIGTERM));
}

}  // namespace
