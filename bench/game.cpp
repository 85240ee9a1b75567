// The game's own work per event, on the headless platform with the archive and
// track packs the build writes: one play frame with 30 cars and with 4, each
// also with the whole board band redrawn; DrawLevel; InitResources; a menu
// page. "--list" names the cases; "--count CASE RUNS" runs one case that many
// times outside Google Benchmark, for instruction counts under callgrind
// (scripts/callgrind.sh), which counts only inside RunCase.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/FrmMain.h"
#include "game/GameState.h"
#include "game/Step.h"
#include "platform/headless/headless.h"
#include "platform/video.h"
#include "resources/resources.h"
#include "tool_files.h"

namespace fs = std::filesystem;

namespace {

// Four rings, one per kind, each leaving its depot to the right and coming home
// to it; cars drive only straight track and curves, never a crossing.
const char *const RingsBoard[BOARD_ROWS] = {
    "r-b-7r-f-7", "|...||...|", "|...||...|", "L---JL---J", "..........",
    "r-j-7r-n-7", "|...||...|", "|...||...|", "L---JL---J",
};

int TileCode(char cell) {
    switch (cell) {
    case '-': return TileStraightH;
    case '|': return TileStraightV;
    case 'r': return CurveBottomRight;
    case '7': return CurveBottomLeft;
    case 'J': return CurveTopLeft;
    case 'L': return CurveTopRight;
    default: return cell >= 'a' && cell <= 'p' ? DepotFirst + (cell - 'a') : TileEmpty;
    }
}

// The straight cells of the ring whose top-left cell is (c0, r0), with the way
// cars drive there (clockwise), the cell just before the depot left out.
struct Slot {
    int column, row, direction;
};
std::vector<Slot> RingSlots(int c0, int r0) {
    return {{c0 + 3, r0, DirRight},     {c0 + 4, r0 + 1, DirDown}, {c0 + 4, r0 + 2, DirDown},
            {c0 + 3, r0 + 3, DirLeft},  {c0 + 2, r0 + 3, DirLeft}, {c0 + 1, r0 + 3, DirLeft},
            {c0, r0 + 2, DirUp},        {c0, r0 + 1, DirUp}};
}

const int RingOrigin[CAR_KINDS][2] = {{0, 0}, {5, 0}, {0, 5}, {5, 5}};

// The rings with `cars` cars spread over their straight track, drawn afresh.
void SetUpRings(int cars) {
    s = GameState();
    for (int row = 0; row < BOARD_ROWS; row++)
        for (int column = 0; column < BOARD_COLUMNS; column++) {
            int tile = TileCode(RingsBoard[row][column]);
            s.board[row * BOARD_COLUMNS + column] = uint8_t(tile);
            if (tile < DepotFirst) continue;
            int d = s.depotCount++;
            s.depotCol[d] = column;
            s.depotRow[d] = row;
            s.depotKind[d] = (tile - DepotFirst) / 4;
            s.depotDir[d] = (tile - DepotFirst) % 4;
        }
    s.timeLimit = 2550;
    s.timeLeft = s.timeLimit * 4;
    for (int slot = 0; s.carCount < cars; slot++)
        for (int kind = 0; kind < CAR_KINDS && s.carCount < cars; kind++) {
            Slot place = RingSlots(RingOrigin[kind][0], RingOrigin[kind][1])[size_t(slot)];
            StepAddCar(&s, place.column, place.row, place.direction, kind);
        }
    s.state = Playing;
    Pause = 0;
    FrmMainClose();
    DrawLevel();
}

void Instant(void) { lastTime = TimGetTicks() - ticksPerSecond_20; }   // Delay does not wait

EventRecord Nothing(void) {
    EventRecord event = {};
    event.kind = EventNil;
    return event;
}

void PlayFrame(void) {
    EventRecord event = Nothing();
    Instant();
    FrmMainEvent(&event);
}

// The same frame, but every board cell redrawn and the whole band copied.
void PlayFrameFullBand(void) {
    EventRecord event = Nothing();
    Instant();
    if (FrmMainPlaying(&event) != EndWithUpdate) return;
    for (int row = 0; row < BOARD_ROWS; row++)
        for (int column = 0; column < BOARD_COLUMNS; column++) AddRect(column, row);
    FrmMainUpdate();
}

GameState frameStart;

// Three frames played first, so the cars stand between cells as they do most
// of the time; the frame measured starts from that state every time.
void PrepareFrames(int cars) {
    SetUpRings(cars);
    for (int i = 0; i < 3; i++) PlayFrame();
    if (s.carCount != cars || s.state != Playing) {
        fprintf(stderr, "bench_game: the rings lost cars while setting up\n");
        exit(1);
    }
    frameStart = s;
}

// The main menu's start: its picture decoded once.
void EnterMenu(void) {
    if (TBmp) return;
    s = GameState();
    FrmMainMenuStart(0);
}

void DrawMenuPage(int page) {
    option = page;
    s.state = MenuDraw;
    EventRecord event = Nothing();
    FrmMainEvent(&event);
}

// ---- the cases --------------------------------------------------------------------

struct Case {
    const char *name;
    void (*prepare)(void);   // once
    void (*before)(void);    // before each run, not counted
    void (*run)(void);       // the measured work
    void (*after)(void);     // after each run, not counted
};

void Nop(void) {}
void RestoreFrame(void) { s = frameStart; }

const Case Cases[] = {
    {"PlayFrame/cars:30", [] { PrepareFrames(30); }, RestoreFrame, PlayFrame, Nop},
    {"PlayFrameFullBand/cars:30", [] { PrepareFrames(30); }, RestoreFrame, PlayFrameFullBand, Nop},
    {"PlayFrame/cars:4", [] { PrepareFrames(4); }, RestoreFrame, PlayFrame, Nop},
    {"PlayFrameFullBand/cars:4", [] { PrepareFrames(4); }, RestoreFrame, PlayFrameFullBand, Nop},
    {"DrawLevel", [] { SetUpRings(0); }, Nop, DrawLevel, Nop},
    // Each run loads into empty tables, as at start-up, and stays loaded.
    {"InitResources", Nop, [] { ReleaseResources(); }, [] { InitResources(); }, Nop},
    {"MenuPage/play", EnterMenu, Nop, [] { DrawMenuPage(0); }, Nop},
    {"MenuPage/scores", EnterMenu, Nop, [] { DrawMenuPage(1); }, Nop},
    {"MenuPage/options", EnterMenu, Nop, [] { DrawMenuPage(2); }, Nop},
};

// Kept out of line: callgrind counts the instructions inside it alone.
__attribute__((noinline)) void RunCase(const Case &c) { c.run(); }

void Measure(benchmark::State &state, const Case &c) {
    c.prepare();
    uint64_t shownBefore = HeadlessRefreshedPixels();
    for (auto _ : state) {
        state.PauseTiming();
        c.before();
        state.ResumeTiming();
        RunCase(c);
        state.PauseTiming();
        c.after();
        state.ResumeTiming();
    }
    // Device pixels copied to the display by one run.
    state.counters["shown_px"] = benchmark::Counter(
        double(HeadlessRefreshedPixels() - shownBefore), benchmark::Counter::kAvgIterations);
}

// A private copy of the archive and packs beside this program, so the progress
// files that releasing the resources writes stay out of the build.
std::string CopyGameFiles(void) {
    fs::path build = ProgramDirectory("");
    char pattern[] = "/tmp/vantorel-bench-XXXXXX";
    if (!mkdtemp(pattern)) return "";
    fs::path dir = pattern;
    fs::copy_file(build / "index.bin", dir / "index.bin");
    fs::copy_file(build / "data.bin", dir / "data.bin");
    fs::create_directory(dir / "TrackPacks");
    for (const auto &entry : fs::directory_iterator(build / "TrackPacks"))
        if (entry.path().extension() == ".pdb")
            fs::copy_file(entry.path(), dir / "TrackPacks" / entry.path().filename());
    return dir;
}

int CountCase(const char *name, long runs) {
    for (const Case &c : Cases) {
        if (strcmp(c.name, name) != 0) continue;
        c.prepare();
        // A first run outside RunCase, not counted, binds the library calls.
        c.before();
        c.run();
        c.after();
        for (long i = 0; i < runs; i++) {
            c.before();
            RunCase(c);
            c.after();
        }
        return 0;
    }
    fprintf(stderr, "bench_game: no case %s\n", name);
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    std::string dir = CopyGameFiles();
    if (dir.empty() || !fs::exists(fs::path(dir) / "index.bin")) {
        fprintf(stderr, "bench_game: the build's index.bin and data.bin are needed beside the program\n");
        return 1;
    }
    HeadlessStart(dir.c_str());
    InitResources();
    FrmMainInit();
    int status;
    if (argc == 2 && strcmp(argv[1], "--list") == 0) {
        for (const Case &c : Cases) printf("%s\n", c.name);
        status = 0;
    } else if (argc == 4 && strcmp(argv[1], "--count") == 0) {
        status = CountCase(argv[2], atol(argv[3]));
    } else {
        for (const Case &c : Cases)
            benchmark::RegisterBenchmark(c.name, [&c](benchmark::State &state) { Measure(state, c); });
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        status = 0;
    }
    FrmMainClose();
    ReleaseResources();
    fs::remove_all(dir);
    return status;
}
