// The whole game on the headless platform with the test sound device, pumped in
// step with the virtual clock: each event of play is heard as its own sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/FrmMain.h"
#include "game/GameState.h"
#include "game/main.h"
#include "platform/SDLinterface.h"
#include "platform/headless/headless.h"
#include "platform/headless/waveout.h"
#include "sound/built_archive.h"
#include "sound/sndmgr.h"

namespace {

// Tile codes of the boards below.
enum {
    TRACK = 3,
    CLOSED_ACROSS = 2,                          // a crossing closed to cars moving left or right
    BOTTOM_RIGHT = 12, BOTTOM_LEFT = 13, TOP_LEFT = 14, TOP_RIGHT = 15,
    RIGHTWARD_DEPOT = 32 + 1, LEFTWARD_DEPOT = 32 + 3,   // kind 0
};

std::vector<uint8_t> Level(const std::vector<std::pair<int, int>> &cells) {
    std::vector<uint8_t> level(LEVEL_DATA_SIZE, 0);
    for (auto [index, code] : cells) level[size_t(index)] = uint8_t(code);
    level[90] = 1;    // one wave of kind 0
    level[94] = 10;
    level[98] = 100;  // 200 seconds
    return level;
}

// A clockwise ring of two depots: the car from (3,2) comes home at (1,0) at
// once, the one from (1,0) waits at the crossing (3,0) until it is tapped.
std::vector<uint8_t> Ring() {
    return Level({{0, BOTTOM_RIGHT}, {1, RIGHTWARD_DEPOT}, {2, TRACK}, {3, CLOSED_ACROSS},
                  {4, BOTTOM_LEFT}, {10, TRACK}, {14, TRACK}, {20, TOP_RIGHT}, {21, TRACK},
                  {22, TRACK}, {23, LEFTWARD_DEPOT}, {24, TOP_LEFT}});
}

// Two depots facing each other: their cars meet head on.
std::vector<uint8_t> HeadOn() {
    return Level({{40, RIGHTWARD_DEPOT}, {41, TRACK}, {42, TRACK}, {43, LEFTWARD_DEPOT}});
}

struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
};

std::vector<Step> script;
size_t nextStep;
int waits;
uint32_t heardUpTo;                 // virtual tick the device has played to
std::vector<int16_t> heard;
enum { MAX_WAITS = 100000, SAMPLES_PER_TICK = 8 };

// The device plays what the virtual clock says has passed since it last did,
// once every stream has started (the clock already counts their stagger).
void PlayUpToNow() {
    SndMgrWaitStarted();
    uint32_t now = TimGetTicks();
    if (now <= heardUpTo) return;
    std::vector<int16_t> out(size_t(now - heardUpTo) * SAMPLES_PER_TICK);
    HeadlessAudioPlay(int32_t(out.size()), out.data());
    heard.insert(heard.end(), out.begin(), out.end());
    heardUpTo = now;
}

void RunScript() {
    PlayUpToNow();
    if (++waits > MAX_WAITS) return HeadlessQuit();
    if (nextStep < script.size() && script[nextStep].ready()) script[nextStep++].act();
}

// Ready once the clock has run `ms` past the moment the condition first held.
std::function<bool()> HeldFor(std::function<bool()> condition, uint32_t ms) {
    auto since = std::make_shared<uint32_t>(0);
    auto seen = std::make_shared<bool>(false);
    return [=] {
        if (!condition()) return false;
        if (!*seen) *since = TimGetTicks(), *seen = true;
        return TimGetTicks() - *since >= ms;
    };
}

class GameSounds : public ::testing::Test {
protected:
    void SetUp() override {
        entries_ = BuiltArchiveWithLevels({Ring(), HeadOn()});
        WriteTestArchive(dir_.path(), entries_);
        StartHeadlessIn(dir_);
        HeadlessAudioInstall(1);
        s = GameState{};
        heard.clear();
        heardUpTo = TimGetTicks();
    }
    void TearDown() override {
        HeadlessSetIdleHook(nullptr);
        HeadlessAudioRemove();
    }
    void Run(std::vector<Step> steps) {
        script = std::move(steps);
        nextStep = 0;
        waits = 0;
        HeadlessSetIdleHook(RunScript);
        ::testing::internal::CaptureStderr();   // the sound manager's farewell
        EXPECT_EQ(PilotMain(1), 0u);
        ::testing::internal::GetCapturedStderr();
        HeadlessSetIdleHook(nullptr);
        FrmMainClose();
        EXPECT_EQ(nextStep, script.size()) << "the script stalled at step " << nextStep;
    }
    std::vector<int16_t> Sound(const char *type, uint16_t id, int32_t volume = 256) {
        return DecodedSound(entries_, type, id, volume);
    }

    TempDir dir_;
    std::vector<ArchiveEntry> entries_;
};

TEST_F(GameSounds, TheMenuMusicRepeatsAndEveryEventOfPlayIsHeard) {
    // Without the build's archive the program would stop at its start.
    ASSERT_NE(FindSound(entries_, "zik_", 0), nullptr) << "no archive in " VANTOREL_BUILD_DIR;
    std::vector<int16_t> music = Sound("zik_", 0);
    ASSERT_GT(music.size(), 8000u);
    uint32_t musicMs = uint32_t(music.size() / SAMPLES_PER_TICK);
    // Long enough in the menu to hear the music come round again.
    Run({{HeldFor([] { return s.state == MenuInput; }, musicMs + 2000), [] { HeadlessTap(80, 125); }},
         // The car from (1,0) waits at the crossing long after the other came home.
         {HeldFor([] { return s.state == Playing && s.carCount == 1 && s.carX[0] == 32; }, 2000),
          [] { HeadlessTap(3 * 16 + 8, 16 + 8); }},
         // A level start stops channel 0, which an effect may hold: let it end.
         {HeldFor([] { return s.state == LevelDoneWait; }, 1000), [] { HeadlessTap(80, 80); }},
         {HeldFor([] { return s.state == CrashWait; }, 1500), HeadlessQuit}});

    size_t start = FindRun(heard, RepeatingSlice(music, 0, 8000), 0);
    ASSERT_NE(start, std::string::npos) << "no menu music in " << heard.size() << " samples";
    size_t stop = start;
    while (stop < heard.size() && heard[stop] == music[(stop - start) % music.size()]) stop++;
    EXPECT_GT(stop - start, music.size() + 8000) << "the music does not repeat seamlessly";
    EXPECT_EQ(FindRun(heard, RepeatingSlice(music, stop - start, 400), stop), std::string::npos)
        << "the music goes on after the level start";

    struct Expected {
        const char *what;
        std::vector<int16_t> sound;
    } const inOrder[] = {
        {"first wave due", Sound("sndr", 2, 64)},
        {"car delivered", Sound("sndr", 3)},
        {"crossing switched", Sound("sndr", 0)},
        {"car delivered", Sound("sndr", 3)},
        {"next level's wave due", Sound("sndr", 2, 64)},
        {"crash", Sound("sndr", 1)},
    };
    size_t at = stop;
    std::vector<std::pair<const char *, int>> peaks;   // each effect as it was heard
    for (const Expected &expected : inOrder) {
        ASSERT_FALSE(expected.sound.empty()) << expected.what;
        size_t found = FindRun(heard, expected.sound, at);
        ASSERT_NE(found, std::string::npos) << expected.what << " not heard after sample " << at;
        at = found + expected.sound.size();
        int peak = 0;
        for (size_t i = found; i < at; i++) peak = std::max(peak, std::abs(int(heard[i])));
        peaks.emplace_back(expected.what, peak);
    }
    // No effect is lost under another: the loudest peak at most 6 dB (twice) over the softest.
    for (const auto &[what, peak] : peaks)
        for (const auto &[other, otherPeak] : peaks)
            EXPECT_LE(otherPeak, 2 * peak) << other << " peaks at " << otherPeak << ", " << what << " at " << peak;
}

}  // namespace
