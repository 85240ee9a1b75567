// The save at a milestone: every file a stop writes of the progress (the two
// preference records, the high-score export and the current pack's progress),
// each through the atomic writer with its syncs, on the disk the build lies on.
// One save a repetition, so the median and the slowest of 100 are reported.
#include <benchmark/benchmark.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "game/main.h"
#include "platform/headless/headless.h"
#include "resources/resources.h"
#include "platform/SDLinterface.h"
#include "tests/prc/pdb_bytes.h"
#include "tool_files.h"

using pdb::operator+;

namespace {

// A folder beside this program: where a build keeps its saves.
std::string FolderBesideProgram() {
    char executable[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length <= 0) return "";
    std::string folder(executable, size_t(length));
    folder = folder.substr(0, folder.rfind('/') + 1) + "bench-saves-XXXXXX";
    std::vector<char> pattern(folder.begin(), folder.end());
    pattern.push_back(0);
    return mkdtemp(pattern.data()) ? std::string(pattern.data()) : "";
}

// A pack of one level, chosen, so the save writes its progress file too.
bool ChooseAPack(const std::string &folder) {
    HeadlessStart(folder.c_str());
    std::vector<pdb::Resource> resources = {{"name", 0, pdb::Text("bench") + pdb::Bytes{0}},
                                            {"lvl_", 0, pdb::Filler(LEVEL_DATA_SIZE, 1)}};
    if (!WriteFileBytes(folder + "/TrackPacks/bench.pdb", pdb::ResourceDatabase(resources))) return false;
    s = GameState{};
    if (SearchDBPACKS() != 1) return false;
    s.pack = 1;
    return true;
}

double Slowest(const std::vector<double> &times) { return *std::max_element(times.begin(), times.end()); }

std::string Folder;   // made once: each save replaces the files of the one before

void BM_SaveAtAMilestone(benchmark::State &state) {
    if (Folder.empty()) {
        state.SkipWithError("cannot make the folder of saves");
        return;
    }
    for (auto _ : state) SaveProgress();
    if (SavesLost != 0) state.SkipWithError("a save failed");
}
BENCHMARK(BM_SaveAtAMilestone)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(100)
    ->ComputeStatistics("slowest", Slowest)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    const std::string folder = FolderBesideProgram();
    if (!folder.empty() && ChooseAPack(folder)) {
        Folder = folder;
        SaveProgress();   // the files exist, as after any earlier save
    }
    benchmark::RunSpecifiedBenchmarks();
    ReleasePacks();
    if (!folder.empty() && system(("rm -rf '" + folder + "'").c_str()) != 0) return 1;
    return 0;
}
