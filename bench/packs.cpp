// Track packs at start-up: reading one pack's database, finding its levels,
// and discovering a full TrackPacks folder.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "game/GameState.h"
#include "platform/headless/headless.h"
#include "resources/prc/prc.h"
#include "resources/resources.h"
#include "tests/prc/pdb_bytes.h"
#include "tool_files.h"

using pdb::operator+;

namespace {

// The largest pack the catalogue takes: a name and 30 levels.
pdb::Bytes FullPack(const std::string &name) {
    std::vector<pdb::Resource> resources = {{"name", 0, pdb::Text(name) + pdb::Bytes{0}}};
    for (uint16_t id = 0; id < MAX_LEVELS; id++)
        resources.push_back({"lvl_", id, pdb::Filler(LEVEL_DATA_SIZE, uint8_t(id))});
    return pdb::ResourceDatabase(resources);
}

void BM_OpenPack(benchmark::State &state) {
    pdb::Bytes bytes = FullPack("benchmark");
    for (auto _ : state) {
        FILE *stream = fmemopen(bytes.data(), bytes.size(), "rb");
        PrcDatabase *database = prcfpopen(stream, 0);
        benchmark::DoNotOptimize(database);
        prcclose(database);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_OpenPack);

// Locking a pack's levels walks the entry list once per level.
void BM_LockLevels(benchmark::State &state) {
    pdb::Bytes bytes = FullPack("benchmark");
    PrcDatabase *database = prcfpopen(fmemopen(bytes.data(), bytes.size(), "rb"), 0);
    LockedResource row[MAX_LEVELS] = {};
    for (auto _ : state) {
        for (uint16_t id = 0; id < MAX_LEVELS; id++)
            benchmark::DoNotOptimize(prcLockOneRsc(database, &row[id], id, RscType("lvl_")));
    }
    prcclose(database);
}
BENCHMARK(BM_LockLevels);

// 29 full packs and their progress files, found, read and listed.
void BM_DiscoverPacks(benchmark::State &state) {
    char directory[] = "/tmp/vantorel-bench-XXXXXX";
    if (!mkdtemp(directory)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    HeadlessStart(directory);
    std::string packs = std::string(directory) + "/TrackPacks/";
    for (int i = 0; i < MAX_PACKS - 1; i++) {
        char name[16];
        snprintf(name, sizeof name, "pack%02d", i);
        if (!WriteFileBytes(packs + name + ".pdb", FullPack(name))) {
            state.SkipWithError("cannot write the packs");
            return;
        }
    }
    for (auto _ : state) {
        s = GameState{};
        benchmark::DoNotOptimize(SearchDBPACKS());
        state.PauseTiming();   // the release writes 29 files through fsync: not discovery's cost
        ReleasePacks();
        state.ResumeTiming();
    }
    std::string remove = std::string("rm -rf ") + directory;
    if (system(remove.c_str()) != 0) state.SkipWithError("temporary folder left behind");
}
BENCHMARK(BM_DiscoverPacks)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
