// Edit-mode keys through the play host, with no snapshots: the cost of one
// key (a poll, the key steps and one refresh of 27 console operations).
// The target is at least 1,000,000 keys a second on one core.
#include "console/console.h"
#include "editor/editor.h"
#include "host/play/play_host.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <vector>

namespace {

using host::play::ScriptEvent;

std::vector<ScriptEvent> keys(int count) {
    // Right, +, Left, - over and over: the cursor and the colour both move,
    // so every refresh repaints the cells, the panels and the marker.
    const host::KeyWord pattern[] = {{224, 77}, {'+', 13}, {224, 75}, {'-', 12}};
    std::vector<ScriptEvent> events;
    events.reserve(count);
    for (int i = 0; i < count; ++i) {
        events.push_back({ScriptEvent::Kind::key, pattern[i % 4], {}, 0, {}});
    }
    return events;
}

void editModeKeys(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<ScriptEvent> script = keys(count);
    for (auto _ : state) {
        std::ostringstream out;
        host::play::PlayHost host(script, out);
        console::Console console(host);
        editor::Editor editor(console);
        try {
            editor.run();
        } catch (const console::RunEnd&) {
        }
        benchmark::DoNotOptimize(console.screen.state().version);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["keys_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate);
}

BENCHMARK(editModeKeys)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
