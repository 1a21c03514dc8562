// The conversion workers. Each job is independent (its own channel, its
// own files), so the workers share nothing but the list of jobs, the next
// job's number and the slots for what the jobs say, which are printed in
// order as they fill.
#include "picture_tools/files/batch.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

namespace picture_tools {

namespace {

// More workers than this gain little: the file system becomes the limit.
constexpr std::size_t mostWorkers = 8;

struct Outcome {
    std::string messages;
    bool failed = false;
    bool done = false;
};

std::size_t processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

// One job; Interrupted passes through.
Outcome convertOne(const ConversionJob& job, const ConvertSettings& settings,
                   host::InterruptSource& interrupts) {
    Outcome outcome;
    LoadedPicture loaded;
    try {
        loaded = loadPicture(job.input, settings.input, interrupts);
    } catch (const ToolError& error) {
        outcome.messages = fileMessage(job.input, error.what());
        outcome.failed = true;
        return outcome;
    }
    if (!settings.quiet) {
        outcome.messages = loaded.warnings + approximationNote(job.input, loaded.approximation,
                                                               settings.input.colours.metric);
    }
    try {
        storePicture(loaded.picture, job.format, job.output, job.input, settings, interrupts);
    } catch (const ToolError& error) {
        outcome.messages += fileMessage(job.output, error.what());
        outcome.failed = true;
    }
    return outcome;
}

}  // namespace

bool runConversions(const std::vector<ConversionJob>& jobs, const ConvertSettings& settings,
                    std::ostream& err, host::InterruptSource& interrupts,
                    const std::function<void()>& halfway) {
    std::vector<Outcome> outcomes(jobs.size());
    std::mutex mutex;
    std::size_t printed = 0;  // the outcomes before this one are on err
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};

    auto work = [&] {
        for (;;) {
            const std::size_t i = next++;
            if (i >= jobs.size() || stop) {
                break;
            }
            if (halfway && i == jobs.size() / 2) {
                halfway();
            }
            Outcome outcome;
            try {
                outcome = convertOne(jobs[i], settings, interrupts);
            } catch (const Interrupted&) {
                stop = true;
                break;
            } catch (const std::bad_alloc&) {
                outcome.messages = fileMessage(jobs[i].input, "out of memory");
                outcome.failed = true;
            }
            outcome.done = true;
            // The worker that finishes the next outcome to print prints it
            // and those after it that are done: no thread waits for
            // another's job, and waking a thread for every picture would
            // cost a batch on few processors more than its writing.
            std::lock_guard lock(mutex);
            outcomes[i] = std::move(outcome);
            while (printed < outcomes.size() && outcomes[printed].done) {
                err << outcomes[printed].messages;
                ++printed;
            }
        }
    };

    std::vector<std::thread> workers;
    const std::size_t wanted = std::min({processors(), mostWorkers, jobs.size()});
    if (wanted > 1) {
        for (std::size_t n = 0; n < wanted; ++n) {
            try {
                workers.emplace_back(work);
            } catch (const std::system_error&) {
                break;  // no more threads to be had: the ones there do it all
            }
        }
    }
    if (workers.empty()) {
        work();  // this thread does all the work itself
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    if (stop) {
        throw Interrupted{};
    }
    return std::all_of(outcomes.begin(), outcomes.end(),
                       [](const Outcome& outcome) { return outcome.done && !outcome.failed; });
}

}  // namespace picture_tools
