// Reading a key script's bytes. A read error is a fact about the script
// (a directory, a closed standard input, a file the system refuses to
// read), so it is handed back as a status for the script's error message,
// never thrown.
#include "host/play/script_input.h"

#include "host/host.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace host::play {

ScriptInput::Result TextInput::read(char* buffer, std::size_t capacity) {
    const std::size_t size = std::min(capacity, text_.size());
    if (size == 0) {
        return {Status::end, 0};
    }
    std::memcpy(buffer, text_.data(), size);
    text_.remove_prefix(size);
    return {Status::data, size};
}

namespace {

// Waits up to timeout_ms (-1: no limit) for the descriptor or the signals;
// true when either has something.
bool waitFor(int fd, int signals, int timeout_ms) {
    pollfd watched[] = {{fd, POLLIN, 0}, {signals, POLLIN, 0}};
    const nfds_t count = signals >= 0 ? 2 : 1;
    for (;;) {
        const int ready = poll(watched, count, timeout_ms);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // An error of poll itself: the read says what it is.
        return ready != 0;
    }
}

}  // namespace

bool DescriptorInput::ready() {
    return waitFor(fd_, signals_, 0);
}

void DescriptorInput::wait(std::chrono::milliseconds limit) {
    int timeout_ms = -1;
    if (limit != noWaitLimit) {
        timeout_ms = static_cast<int>(std::min<std::chrono::milliseconds::rep>(
            std::max<std::chrono::milliseconds::rep>(limit.count(), 0), 60'000));
    }
    waitFor(fd_, signals_, timeout_ms);
}

ScriptInput::Result DescriptorInput::read(char* buffer, std::size_t capacity) {
    for (;;) {
        if (signals_ >= 0) {
            pollfd watched[] = {{fd_, POLLIN, 0}, {signals_, POLLIN, 0}};
            if (poll(watched, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                failure_ = std::strerror(errno);
                return {Status::failed, 0};
            }
            if ((watched[1].revents & POLLIN) != 0) {
                return {Status::interrupted, 0};
            }
            // Whatever else poll saw (data, a hang-up, an error, a closed
            // descriptor), the read below says what it is.
        }
        const ssize_t got = ::read(fd_, buffer, capacity);
        if (got > 0) {
            return {Status::data, static_cast<std::size_t>(got)};
        }
        if (got == 0) {
            return {Status::end, 0};
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A descriptor that someone made non-blocking: wait for it.
            pollfd watched{fd_, POLLIN, 0};
            if (signals_ < 0) {
                poll(&watched, 1, -1);
            }
            continue;
        }
        failure_ = std::strerror(errno);
        return {Status::failed, 0};
    }
}

}  // namespace host::play
