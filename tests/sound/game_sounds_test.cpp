// The whole game on the headless platform with the test sound device, pumped in
// step with the virtual clock: each event of play is heard as its own sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/FrmMain.h"
#include "game/GameState.h"
#include "game/main.h"
#include "platform/SDLinterface.h"
#include "platform/headless/headless.h"
#include "platform/headless/waveout.h"
#include "sound/sndmgr.h"
#include "support/boards.h"
#include "support/built_archive.h"
#include "support/script.h"
#include "support/support.h"

namespace {

// The ring of the game's tests, with time enough to hear everything, and two
// depots facing each other whose cars meet head on.
std::vector<uint8_t> LongRing() {
    LevelText level = Ring();
    level.time = 100;
    return LevelBytes(level);
}

std::vector<uint8_t> HeadOn() {
    LevelText level;
    level.rows = {"....................", "....................", "....................",
                  "....................", "0>-.-.0<............"};
    level.waves[0] = 1;
    level.intervals[0] = 10;
    level.time = 100;
    return LevelBytes(level);
}

uint32_t heardUpTo;                 // virtual tick the device has played to
std::vector<int16_t> heard;
enum { SAMPLES_PER_TICK = 8 };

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

class GameSounds : public ::testing::Test {
protected:
    void SetUp() override {
        entries_ = BuiltArchiveWithLevels({LongRing(), HeadOn()});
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
        ::testing::internal::CaptureStderr();   // the sound manager's farewell
        RunScript(std::move(steps), PlayUpToNow);
        ::testing::internal::GetCapturedStderr();
        FrmMainClose();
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
    const Step tapToStart = {[] { return s.state == Playing && Offscreen && Pause == PauseReady; },
                             [] { HeadlessTap(80, 180); }};
    Run({{HeldFor([] { return s.state == MenuInput; }, musicMs + 2000), [] { HeadlessTap(80, 125); }}, tapToStart,
         // The car from (1,0) waits at the crossing long after the other came home.
         {HeldFor([] { return s.state == Playing && s.carCount == 1 && s.carX[0] == 32; }, 2000),
          [] { HeadlessTap(3 * 16 + 8, 16 + 8); }},
         // A level start stops channel 0, which an effect may hold: let it end.
         {HeldFor([] { return s.state == LevelDoneWait; }, 1000), [] { HeadlessTap(80, 80); }}, tapToStart,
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
