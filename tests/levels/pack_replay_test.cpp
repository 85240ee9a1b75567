// The default pack played as a person would, from the menu through all its
// levels to the end-of-pack screen: the whole program on the headless platform,
// every tap a real device event at the frame the kept schedule gives.
#include <gtest/gtest.h>

#include "checker.h"
#include "game/FrmMain.h"
#include "game/GameState.h"
#include "game/main.h"
#include "levels_fixture.h"
#include "platform/headless/headless.h"
#include "resources/resources.h"
#include "support/built_archive.h"
#include "support/support.h"

namespace {

struct Driver {
    std::vector<Schedule> schedules;
    std::vector<int> cars;           // each level's cars, all delivered
    int level = -1;
    size_t nextTap = 0;
    std::vector<int> won;            // levels whose summary showed
    int expectedScore = 0;
    int lost = -1;                   // the level that ended in a game over
    bool packDone = false;
    bool quit = false;
};
Driver *driver;

void Quit() {
    HeadlessQuit();
    driver->quit = true;
}

void PlayScheduledTap() {
    if (Pause == PauseReady) return HeadlessTap(80, 180);   // the bottom strip starts the level
    if (!Offscreen || Pause) return;   // the first event of a level only draws it
    if (Level[0] != driver->level) {
        driver->level = Level[0];
        driver->nextTap = 0;
    }
    const Schedule &schedule = driver->schedules[size_t(driver->level)];
    if (driver->nextTap >= schedule.size() || schedule[driver->nextTap].frame != PlayedFrames()) return;
    const Tap &tap = schedule[driver->nextTap++];
    HeadlessPenDown(HeadlessDeviceX(TapPenX(tap)), HeadlessDeviceY(TapPenY(tap)));
}

void Drive() {
    if (driver->quit) return;
    switch (s.state) {
    case MenuInput:
        if (driver->packDone) return Quit();
        return HeadlessTap(80, 128);   // "play!"
    case Playing: return PlayScheduledTap();
    case LevelDoneWait: {
        const int level = Level[0];
        driver->won.push_back(level);
        driver->expectedScore += 5 * driver->cars[size_t(level)] + (level + 1) * 100 + s.timeLeft / 10;
        EXPECT_EQ(s.score, driver->expectedScore) << "after level " << level + 1;
        return HeadlessTap(80, 80);
    }
    case PackDoneWait:
        driver->packDone = true;
        return HeadlessTap(80, 128);
    case TryAgain:
        driver->lost = Level[0];
        return Quit();
    default: return;
    }
}

int CarsOf(const CompiledLevel &level) {
    int depots[CAR_KINDS] = {};
    for (int cell = 0; cell < BOARD_CELLS; cell++)
        if (level.bytes[cell] >= DepotFirst) depots[(level.bytes[cell] - DepotFirst) / 4]++;
    int cars = 0;
    for (int kind = 0; kind < CAR_KINDS; kind++) cars += depots[kind] * level.bytes[LEVEL_WAVES + kind];
    return cars;
}

TEST(PackReplay, EveryLevelIsWonFromTheMenuToTheEndOfThePack) {
    Driver replay;
    for (const std::string &file : DefaultLevelFiles()) {
        CompiledLevel level;
        LevelError error;
        ASSERT_TRUE(CompileLevel(ReadText(file), file, &level, &error)) << error.Describe();
        Schedule schedule;
        uint32_t hash = 0;
        std::string problem;
        ASSERT_TRUE(ScheduleFromText(ReadText(SchedulePath(file)), &schedule, &hash, &problem)) << file << ": " << problem;
        replay.schedules.push_back(schedule);
        replay.cars.push_back(CarsOf(level));
    }
    ASSERT_EQ(replay.schedules.size(), size_t(DEFAULT_PACK_LEVELS));

    TempDir dir;
    CopyBuiltArchive(dir.path());
    StartHeadlessIn(dir);
    // A first start: nothing saved, and nothing left by other tests.
    s = GameState{};
    Level[0] = maxLevel[0] = 0;
    driver = &replay;
    HeadlessSetIdleHook(Drive);
    EXPECT_EQ(PilotMain(1), 0u);
    HeadlessSetIdleHook(nullptr);
    driver = nullptr;

    EXPECT_EQ(replay.lost, -1) << "level " << replay.lost + 1 << " was lost";
    std::vector<int> all(DEFAULT_PACK_LEVELS);
    for (int i = 0; i < DEFAULT_PACK_LEVELS; i++) all[size_t(i)] = i;
    EXPECT_EQ(replay.won, all);
    EXPECT_TRUE(replay.packDone);
    EXPECT_EQ(maxLevel[0], DEFAULT_PACK_LEVELS - 1);
    EXPECT_EQ(Level[0], DEFAULT_PACK_LEVELS - 1);
}

}  // namespace
