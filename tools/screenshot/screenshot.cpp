// vantorel-screenshot [--archive DIR] [--level N] [--frame F] SCREEN OUT.png
// Runs the whole game on the headless platform, as a player would reach the
// screen, and writes the display as a PNG. SCREEN is one of
//   menu scores options exit   the main menu's pages
//   play                       level N in play, F frames in, the kept taps played
//   showme                     level N shown by "show me", F frames in, its taps marked
//   pause                      the same with the pause overlay up
//   crash                      level N played without a tap until cars collide
//   gameover                   the screen that follows
//   summary                    level N won with its kept taps: the level summary
//   packdone                   the last level won: the end-of-pack screen
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "checker.h"
#include "game/FrmMain.h"
#include "game/GameState.h"
#include "game/main.h"
#include "platform/headless/headless.h"
#include "resources/resources.h"
#include "tool_files.h"

namespace {

struct Shot {
    const char *screen;
    int32_t state;      // taken when the game waits in this state
    int menuPage;       // the menu page to show
    bool taps;          // play the kept schedule
    bool pause;
    bool shown = false;   // started by "show me": the game taps
};

constexpr Shot kShots[] = {
    {"menu", MenuInput, 0, false, false},      {"scores", MenuInput, 1, false, false},
    {"options", MenuInput, 2, false, false},   {"exit", MenuInput, 3, false, false},
    {"play", Playing, 0, true, false},         {"pause", Playing, 0, true, true},
    {"crash", CrashWait, 0, false, false},     {"gameover", TryAgain, 0, false, false},
    {"summary", LevelDoneWait, 0, true, false}, {"packdone", PackDoneWait, 0, true, false},
    {"showme", Playing, 0, false, false, true},
};

struct Run {
    const Shot *shot;
    std::string out;
    int level = 0;
    int frame = 120;
    Schedule schedule;
    size_t nextTap = 0;
    int pagesTurned = 0;
    bool started = false;   // "play!" tapped
    bool paused = false;
    bool written = false;
    bool quit = false;
};
Run run;

void Quit() {
    HeadlessQuit();
    run.quit = true;
}

void Write() {
    run.written = HeadlessWritePng(run.out.c_str()) != 0;
    Quit();
}

void InMenu() {
    if (run.started) return Quit();   // back at the menu: the screen never came
    if (run.shot->state == MenuInput) {
        if (option == run.shot->menuPage) return Write();
        if (run.pagesTurned++ > 4) return Quit();
        // Forward skips the options page when there is no sound; back never does.
        return run.shot->menuPage == 2 ? HeadlessTap(34, 128) : HeadlessTap(124, 128);
    }
    Level[0] = uint16_t(run.level);
    maxLevel[0] = std::max(maxLevel[0], uint16_t(run.level));
    run.started = true;
    HeadlessTap(80, run.shot->shown ? 148 : 128);   // "show me" or "play!"
}

void InPlay() {
    if (!Offscreen || Pause < 0) return;
    if (Pause == PauseReady) return HeadlessTap(80, 180);   // the bottom strip starts the level
    if (Pause > 0) return run.paused ? Write() : void();
    const bool shotFrame = run.shot->state == Playing && PlayedFrames() == run.frame;
    if (shotFrame && !run.shot->pause) return Write();
    if (shotFrame && !run.paused) {
        run.paused = true;
        return HeadlessKeyDown(' ');
    }
    if (!run.shot->taps || run.nextTap >= run.schedule.size()) return;
    if (run.schedule[run.nextTap].frame != PlayedFrames()) return;
    const Tap &tap = run.schedule[run.nextTap++];
    HeadlessPenDown(HeadlessDeviceX(TapPenX(tap)), HeadlessDeviceY(TapPenY(tap)));
}

void Drive() {
    if (run.quit) return;
    if (s.state == run.shot->state && run.shot->state != Playing && run.shot->state != MenuInput) return Write();
    switch (s.state) {
    case MenuInput: return InMenu();
    case Playing: return InPlay();
    case LevelDoneWait: return HeadlessTap(80, 80);   // on to the next level, or the end of the pack
    case TryAgain: return Quit();             // lost before the screen came
    default: return;
    }
}

// The kept schedule of level index level: the file NN-*.taps of the pack.
bool LoadSchedule(const std::string &directory, int level, Schedule *schedule) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%02d-", level + 1);
    DIR *dir = opendir(directory.c_str());
    if (!dir) return false;
    std::string found;
    while (dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(prefix, 0) == 0 && name.size() > 5 && name.compare(name.size() - 5, 5, ".taps") == 0)
            found = directory + "/" + name;
    }
    closedir(dir);
    std::string text, error;
    uint32_t hash = 0;
    return !found.empty() && ReadFileText(found, &text) && ScheduleFromText(text, schedule, &hash, &error);
}

int Usage(const char *program) {
    std::fprintf(stderr, "usage: %s [--archive DIR] [--levels DIR] [--level N] [--frame F] SCREEN OUT.png\nscreens:",
                 program);
    for (const Shot &shot : kShots) std::fprintf(stderr, " %s", shot.screen);
    std::fprintf(stderr, "\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    std::string archive = ".", levels = VANTOREL_LEVELS_DIR, screen;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--archive" && hasValue) archive = argv[++i];
        else if (arg == "--levels" && hasValue) levels = argv[++i];
        else if (arg == "--level" && hasValue) run.level = std::atoi(argv[++i]) - 1;
        else if (arg == "--frame" && hasValue) run.frame = std::atoi(argv[++i]);
        else if (screen.empty() && arg[0] != '-') screen = arg;
        else if (run.out.empty() && arg[0] != '-') run.out = arg;
        else return Usage(argv[0]);
    }
    for (const Shot &shot : kShots)
        if (screen == shot.screen) run.shot = &shot;
    if (!run.shot || run.out.empty() || run.level < 0 || run.level >= DEFAULT_PACK_LEVELS) return Usage(argv[0]);
    if (run.shot->state == PackDoneWait) run.level = DEFAULT_PACK_LEVELS - 1;
    if (run.shot->taps && !LoadSchedule(levels, run.level, &run.schedule)) {
        std::fprintf(stderr, "%s: no tap schedule for level %d\n", levels.c_str(), run.level + 1);
        return 1;
    }
    const std::string folder = CopyArchiveToTempFolder(archive);
    if (folder.empty()) {
        std::fprintf(stderr, "%s: no resource archive (index.bin, data.bin)\n", archive.c_str());
        return 1;
    }
    HeadlessStart(folder.c_str());
    HeadlessSetIdleHook(Drive);
    PilotMain(1);
    RemoveFolder(folder);
    if (!run.written) {
        std::fprintf(stderr, "the game never reached the %s screen\n", screen.c_str());
        return 1;
    }
    return 0;
}
