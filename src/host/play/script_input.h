// Where a key script's bytes come from: a file or standard input, read a
// buffer at a time so that a script of any size takes the same memory, or
// a text in memory (the tests). Reading from a descriptor also watches the
// session's signals, so that Ctrl+C reaches a run that waits for a script
// still being written into a pipe.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace host::play {

class ScriptInput {
public:
    enum class Status {
        data,         // size bytes were read
        end,          // the script has no more bytes
        failed,       // it cannot be read (failure() says why)
        interrupted,  // a signal came while waiting for bytes
    };
    struct Result {
        Status status = Status::end;
        std::size_t size = 0;
    };

    virtual ~ScriptInput() = default;
    // Reads at most capacity bytes; blocks until some are there.
    virtual Result read(char* buffer, std::size_t capacity) = 0;
    // Why the last read failed, as the system says it.
    virtual std::string failure() const = 0;
    // Would a read return at once (bytes, the end, a failure or a signal)?
    // What is in memory always would.
    virtual bool ready() { return true; }
    // Blocks until a read would return at once, or limit has passed.
    virtual void wait(std::chrono::milliseconds /*limit*/) {}
};

// A script held in memory.
class TextInput final : public ScriptInput {
public:
    explicit TextInput(std::string_view text) : text_(text) {}
    Result read(char* buffer, std::size_t capacity) override;
    std::string failure() const override { return {}; }

private:
    std::string_view text_;
};

// A script read from an open descriptor, which it does not close. While
// it waits for bytes it also waits on signals (a signalfd, or -1 for
// none) and reports them as interrupted, leaving the signal to be taken.
class DescriptorInput final : public ScriptInput {
public:
    DescriptorInput(int fd, int signals) : fd_(fd), signals_(signals) {}
    Result read(char* buffer, std::size_t capacity) override;
    std::string failure() const override { return failure_; }
    bool ready() override;
    void wait(std::chrono::milliseconds limit) override;

private:
    int fd_;
    int signals_;
    std::string failure_;
};

}  // namespace host::play
