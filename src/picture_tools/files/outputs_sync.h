// A big batch's closing sync, begun while the batch still runs: the
// writing back of its outputs goes on beside the conversions, so that the
// sync after the last output, the one that makes them all durable, has
// little left to wait for.
#pragma once

#include <mutex>
#include <string>
#include <thread>

namespace picture_tools {

// The closing sync of a big batch, begun early: startEarly (on any thread,
// at once) has the file system write back what the batch has written so
// far on a thread of its own while the batch goes on, so that the closing
// syncOutputs has only the rest to wait for. Only a speed-up: the outputs
// are on disk only once finish (that closing sync) has returned.
class OutputsSync {
public:
    explicit OutputsSync(std::string directory);
    ~OutputsSync();
    OutputsSync(const OutputsSync&) = delete;
    OutputsSync& operator=(const OutputsSync&) = delete;

    void startEarly();
    // Waits for the early sync, then syncs the outputs. Throws ToolError.
    void finish();

private:
    void join();

    std::string directory_;
    std::mutex mutex_;
    std::thread early_;
};

}  // namespace picture_tools
