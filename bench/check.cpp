// The check a level maker waits for: the route rules, then the search for a
// schedule a person's hand can play, from no schedule, run a unit of work at a
// time as a screen runs it between frames. One case a default level; each
// reports the longest unit, the most a frame could be held up by one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "checker.h"
#include "level_text.h"
#include "rules/routes.h"
#include "rules/search.h"
#include "tool_files.h"

namespace {

std::vector<std::string> DefaultLevelFiles() {
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(VANTOREL_SOURCE_DIR "/assets/levels"))
        if (entry.path().extension() == ".lvl") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

void CheckLevel(benchmark::State &state, const CompiledLevel &level, const HandRule &rule) {
    using Clock = std::chrono::steady_clock;
    double longestUnit = 0;
    bool won = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RouteProblems(level.bytes));
        ScheduleSearch search(level.bytes, rule, SearchOptions{});
        for (bool done = false; !done;) {
            const Clock::time_point start = Clock::now();
            done = search.Run(1);
            longestUnit = std::max(longestUnit, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        won = search.Result().won;
    }
    state.counters["longest_unit_ms"] = longestUnit;
    state.counters["won"] = won;
}

}  // namespace

int main(int argc, char **argv) {
    const std::vector<std::string> files = DefaultLevelFiles();
    for (size_t i = 0; i < files.size(); i++) {
        std::string text;
        CompiledLevel level;
        LevelError error;
        if (!ReadFileText(files[i], &text) || !CompileLevel(text, files[i], &level, &error)) {
            fprintf(stderr, "%s\n", error.Describe().c_str());
            return 1;
        }
        const HandRule rule = int(i) < kBeginnerLevels ? kBeginnerHand : kPlayerHand;
        benchmark::RegisterBenchmark(("Check/" + std::filesystem::path(files[i]).stem().string()).c_str(),
                                     [level, rule](benchmark::State &state) { CheckLevel(state, level, rule); })
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kSecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
