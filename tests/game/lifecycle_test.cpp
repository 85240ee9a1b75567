// The whole program on the headless platform: PilotMain's launch, its loop fed
// by a script of device events, pause, and the stop.
#include <unistd.h>

#include <string>
#include <vector>

#include "game/main.h"
#include "game_fixture.h"
#include "platform/headless/headless.h"
#include "platform/video.h"
#include "resources/resources.h"
#include "support/script.h"

namespace {

const uint16_t *Display() { return HeadlessScreen() + TOP_STRIP_ROWS * DEVICE_WIDTH; }

class LifecycleTest : public GameTest {
protected:
    static void PenDownAt(int x, int y) { HeadlessPenDown(HeadlessDeviceX(x), HeadlessDeviceY(y)); }
    static Step InMenuTapPlay() {
        return {[] { return s.state == MenuInput; }, [] { HeadlessTap(80, 125); }};
    }
    // Every car's picture shows at its place, as drawn or dimmed by an overlay.
    bool CarsShown() const {
        for (int32_t car = 0; car < s.carCount; car++) {
            const uint16_t colour = To565(CarColour(s.carKind[car]));
            const uint16_t pixel = ScreenPixel(s.carX[car] + CELL_SIZE / 2, s.carY[car] + TOP_BAR_HEIGHT + CELL_SIZE / 2);
            if (pixel != colour && pixel != ((colour >> 1) & 0x7BEF)) return false;
        }
        return true;
    }
};

TEST_F(LifecycleTest, ALevelPlayedFromTheMenuToItsSummary) {
    PrepareWith({LevelBytes(Ring())});
    std::string summary[4];
    int32_t timeLeft = -1;
    RunScript({InMenuTapPlay(),
               {[] { return s.state == Playing && s.carCount == 1 && s.carX[0] == 32; },
                [] { PenDownAt(3 * 16 + 8, 16 + 8); }},
               {[] { return s.state == LevelDoneWait; },
                [&] {
                    timeLeft = s.timeLeft;
                    const int rows[4] = {70, 80, 90, 105};
                    for (int i = 0; i < 4; i++) summary[i] = ReadText(Display(), 110, rows[i], 5, NormalColours);
                    HeadlessTap(80, 80);
                }},
               {[] { return s.state == Playing && Level[0] == 1; }, HeadlessQuit}});
    char timeBonus[16], total[16];
    snprintf(timeBonus, sizeof timeBonus, "%05d", timeLeft / 10);
    snprintf(total, sizeof total, "%05d", 10 + 100 + timeLeft / 10);
    EXPECT_EQ(summary[0], "00010") << "old score: two cars delivered";
    EXPECT_EQ(summary[1], "00100") << "level bonus of the first level";
    EXPECT_EQ(summary[2], timeBonus);
    EXPECT_EQ(summary[3], total);
    EXPECT_EQ(Level[0], 1) << "the next level is selected";
    EXPECT_EQ(maxLevel[0], 1) << "and unlocked";
}

TEST_F(LifecycleTest, PauseStopsTheClockAndItsChoicesWork) {
    PrepareWith({LevelBytes(Ring())});
    int32_t paused = 0, strip = 0;
    int waitsPaused = 0;
    std::string overlay;
    RunScript({InMenuTapPlay(),
               {[] { return s.state == Playing && Offscreen && s.timeLeft < 390; },
                [&] {
                    paused = s.timeLeft;
                    HeadlessKeyDown('p');
                }},
               {[] { return Pause == 1; },
                [&] {
                    overlay = ReadText(Display(), CentredX("continue"), 80, 8, TitleColours);
                    waitsPaused = ScriptWaits();
                    HeadlessKeyDown(273);   // a key while paused changes nothing
                }},
               {[&] { return Pause == 1 && ScriptWaits() > waitsPaused + 5 && s.timeLeft == paused; },
                [] { PenDownAt(80, 85); }},   // "continue"
               {[] { return Pause == 0; },
                [] {
                    for (int key : {11, 12, 0x0505}) HeadlessKeyDown(key);   // the platform's own keys
                }},
               {[&] { return Pause == 0 && s.timeLeft < paused - 5; },
                [&] {
                    strip = s.timeLeft;
                    HeadlessPenDown(100, 10);   // the top strip
                }},
               {[&] { return Pause == 1 && s.timeLeft == strip; }, [] { PenDownAt(80, 105); }},   // "exit"
               {[] { return s.state == MenuInput; }, HeadlessQuit}});
    EXPECT_EQ(overlay, "continue");
}

// Where nothing moves until a tap, the game waits with no deadline; it tells the
// platform whether a level is on screen and whether it moves.
TEST_F(LifecycleTest, TheGameWaitsForEverOnlyWhereNothingMovesAndNotesItsActivity) {
    PrepareWith({LevelBytes(Ring())});
    struct Seen {
        int32_t activity;
        uint32_t wait;
    };
    std::vector<Seen> seen;
    auto note = [&] { seen.push_back({HeadlessActivity(), HeadlessLastWait()}); };
    int waitsPaused = 0;
    RunScript({{[] { return s.state == MenuInput; },
                [&] {
                    note();
                    HeadlessTap(80, 125);
                }},
               {[] { return s.state == Playing && Offscreen && s.timeLeft < 390; },
                [&] {
                    note();
                    HeadlessKeyDown('p');
                }},
               {[] { return Pause == 1; }, [&] { waitsPaused = ScriptWaits(); }},
               {[&] { return ScriptWaits() > waitsPaused + 3; },
                [&] {
                    note();
                    PenDownAt(80, 85);   // "continue"
                }},
               {[] { return Pause == 0 && s.timeLeft < 380; },
                [&] {
                    note();
                    HeadlessPenDown(100, 10);   // the top strip pauses
                }},
               {[] { return Pause == 1; }, [] { PenDownAt(80, 105); }},   // "exit"
               {[] { return s.state == MenuInput; },
                [&] {
                    note();
                    HeadlessQuit();
                }}});
    const std::vector<Seen> expected = {{ActivityMenu, DEVICE_WAIT_FOREVER},
                                        {ActivityPlaying, 0},
                                        {ActivityLevel, DEVICE_WAIT_FOREVER},
                                        {ActivityPlaying, 0},
                                        {ActivityMenu, DEVICE_WAIT_FOREVER}};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); i++) {
        EXPECT_EQ(seen[i].activity, expected[i].activity) << "moment " << i;
        EXPECT_EQ(seen[i].wait, expected[i].wait) << "moment " << i;
    }
}

// The key comes while the level's first frame has not drawn the board yet.
TEST_F(LifecycleTest, APauseAskedBeforeTheBoardIsDrawnOpensOnTheNextFrame) {
    PrepareWith({LevelBytes(Ring())});
    int32_t asked = -1;
    std::string overlay;
    RunScript({InMenuTapPlay(),
               {[] { return s.state == Playing && !Offscreen; },
                [&] {
                    asked = s.timeLeft;
                    HeadlessKeyDown('p');
                }},
               {[] { return Pause == 1; },
                [&] {
                    overlay = ReadText(Display(), CentredX("continue"), 80, 8, TitleColours);
                    HeadlessQuit();
                }}});
    EXPECT_EQ(overlay, "continue");
    EXPECT_EQ(s.timeLeft, asked) << "no frame was played";
}

// Stopped in play or on a level's summary, the next start comes back in play
// with the pause overlay over the board: nothing moves until "continue".
TEST_F(LifecycleTest, AResumedLevelComesBackPausedUnderItsOverlay) {
    const Step deliverBoth = {[] { return s.state == Playing && s.carCount == 1 && s.carX[0] == 32; },
                              [] { PenDownAt(3 * 16 + 8, 16 + 8); }};
    const struct {
        const char *what;
        std::vector<Step> stop;
        uint16_t level;
        bool carsOut;
    } cases[] = {
        {"stopped in play", {InMenuTapPlay(), {[] { return s.state == Playing && s.timeLeft < 390; }, HeadlessQuit}}, 0, true},
        {"stopped on the summary",
         {InMenuTapPlay(), deliverBoth, {[] { return s.state == LevelDoneWait; }, HeadlessQuit}},
         1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PrepareWith({LevelBytes(Ring())});
        unlink(dir.file("pref0.prf").c_str());
        RunScript(c.stop);
        PrepareWith({LevelBytes(Ring())});
        int32_t clock = -1;
        std::string overlay;
        std::vector<uint16_t> board;
        bool carsShown = false;
        auto boardNow = [] { return std::vector<uint16_t>(Display(), Display() + LOGICAL_SIZE * DEVICE_WIDTH * 3 / 2); };
        RunScript({{[] { return s.state == Playing && Pause == 1; },
                    [&] {
                        clock = s.timeLeft;
                        overlay = ReadText(Display(), CentredX("continue"), 80, 8, TitleColours);
                        board = boardNow();
                        EXPECT_EQ(s.carCount > 0, c.carsOut);
                        carsShown = CarsShown();
                    }},
                   {HeldFor([] { return Pause == 1; }, 2000),
                    [&] {
                        EXPECT_EQ(s.timeLeft, clock) << "the clock stood still";
                        EXPECT_TRUE(boardNow() == board) << "the screen did not change";
                        PenDownAt(80, 85);   // "continue"
                    }},
                   {[&] { return Pause == 0 && s.timeLeft < clock; }, HeadlessQuit}});
        EXPECT_EQ(overlay, "continue");
        EXPECT_TRUE(carsShown) << "the cars stand on the board under the overlay";
        EXPECT_EQ(Level[0], c.level);
    }
}

TEST_F(LifecycleTest, AStopDuringPlayRunsOneMoreFrame) {
    PrepareWith({LevelBytes(Ring())});
    int32_t before = 0;
    RunScript({InMenuTapPlay(), {[] { return s.state == Playing && s.timeLeft < 390; },
                                 [&] {
                                     before = s.timeLeft;
                                     HeadlessQuit();
                                 }}});
    EXPECT_EQ(s.state, Playing);
    EXPECT_EQ(s.timeLeft, before - 1);
}

TEST_F(LifecycleTest, OnlyLaunchCodeOneStartsTheGame) {
    PrepareWith({LevelBytes(Ring())});
    for (uint16_t code : {0, 2, 0x8001}) EXPECT_EQ(PilotMain(code), 0u);
    EXPECT_EQ(HeadlessRefreshedPixels(), 0u) << "nothing was drawn";
    EXPECT_FALSE(FileExists(dir.file("pref0.prf")));
}

TEST_F(LifecycleTest, TwentyPacedFramesTakeOneVirtualSecond) {
    PrepareWith({});
    FrmMainInit();
    uint32_t start = lastTime;
    for (int frame = 0; frame < 20; frame++) Delay();
    EXPECT_GE(lastTime - start, 1000u);
    EXPECT_LE(lastTime - start, 1000u + 20u) << "a frame overshoots by less than a tick";
}

}  // namespace
